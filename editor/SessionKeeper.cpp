#include "SessionKeeper.h"

#include "Document.h"
#include "Editor_U.h"
#include "TabDocuments.h"
#include "WindowSession.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

SessionKeeper::SessionKeeper(TEditor_F& window, QString iniFile)
    : QObject(&window), window_(window), iniFile_(std::move(iniFile)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &SessionKeeper::WriteNow);
    const auto changed = [this] {
        if (!timer_->isActive())
            timer_->start();
    };
    TabDocuments& documents = window.Documents();
    connect(&documents, &TabDocuments::FileNameChanged, this, changed);
    connect(&documents, &TabDocuments::Closed, this, changed);
    connect(window.PageControl(), &QTabWidget::currentChanged, this, changed);
    connect(window.PageControl()->tabBar(), &QTabBar::tabMoved, this, changed);
}

void SessionKeeper::WriteNow() {
    timer_->stop();
    WindowSession::Write(iniFile_, WindowSession::Capture(window_));
}
