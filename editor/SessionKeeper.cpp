/*
 * Saves the window's session shortly after a tab change, through one single-shot timer that
 * gathers the changes arriving meanwhile.
 */
#include "SessionKeeper.h"

#include "Document.h"
#include "TabDocuments.h"
#include "TabsFrame.h"
#include "WindowSession.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

SessionKeeper::SessionKeeper(TabsFrame& window, QString iniFile, QObject* parent)
    : QObject(parent), window_(window), iniFile_(std::move(iniFile)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &SessionKeeper::WriteNow);
    // A running timer is not restarted: changes at 0, 300 and 900 ms give one write at 1000 ms.
    // Restarting would let steady changes put the write off without end.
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
    // Drops a pending write, since this one already covers it.
    timer_->stop();
    WindowSession::Write(iniFile_, WindowSession::Capture(window_));
}
