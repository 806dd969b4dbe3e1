/*
 * Shows the nodes of ProjectOutline in a tree view through a model that holds no copy of them: an
 * index carries a node's number, and text and position are read from the current tree when asked
 * for. Node 0 is the hidden root. When the outline reports a new shape the model is reset, which
 * voids the old indexes; when the shape is the same they stay, and the numbers in them lead to the
 * new nodes. A click or Enter turns an index back into its node and sends on the file and line.
 */
#include "OutlineDock.h"

#include "ProjectOutline.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QTreeView>

using TeXOutline::Kind;

// The tree of ProjectOutline as a model; an index's internal id is its node.
class OutlineModel : public QAbstractItemModel {
public:
    explicit OutlineModel(ProjectOutline* project, QObject* parent)
        : QAbstractItemModel(parent), project_(project) {
        rebuildRows();
    }

    void Reset() {
        beginResetModel();
        // A reset starts again with the first batch, however far the reader had scrolled.
        topShown_ = Batch;
        rebuildRows();
        endResetModel();
    }

    // The reference points into the current tree and must not be kept across an update, which
    // replaces the tree. The index has to be valid.
    const TeXOutline::Tree::Node& NodeOf(const QModelIndex& index) const {
        return project_->Tree().Nodes()[size_t(index.internalId())];
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const auto& nodes = project_->Tree().Nodes();
        // An invalid parent stands for the root, node 0. The bounds are checked because a view may
        // ask for rows that do not exist.
        const size_t of = parent.isValid() ? size_t(parent.internalId()) : 0;
        if (column != 0 || row < 0 || of >= nodes.size() ||
            size_t(row) >= nodes[of].children.size())
            return {};
        return createIndex(row, 0, quintptr(nodes[of].children[size_t(row)]));
    }

    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid())
            return {};
        const int parent = NodeOf(child).parent;
        // Children of node 0 are top level entries, whose parent is the invalid index in Qt's
        // terms.
        if (parent <= 0)
            return {};
        // A parent index needs the parent's own row among its siblings; rows_ has it ready, which
        // saves a search at each call.
        return createIndex(rows_[size_t(parent)], 0, quintptr(parent));
    }

    int rowCount(const QModelIndex& parent) const override {
        const auto& nodes = project_->Tree().Nodes();
        // Must agree with topShown_, as the view knows of no rows beyond it until fetchMore() adds
        // them. Deeper levels are given in full.
        if (!parent.isValid())
            return nodes.empty() ? 0 : int(std::min(nodes[0].children.size(), topShown_));
        const size_t of = size_t(parent.internalId());
        return of < nodes.size() ? int(nodes[of].children.size()) : 0;
    }

    // A long outline's top level is handed to the view a batch at a time, as it is
    // scrolled to: the view lays out every row it is given.
    bool canFetchMore(const QModelIndex& parent) const override {
        const auto& nodes = project_->Tree().Nodes();
        return !parent.isValid() && !nodes.empty() && nodes[0].children.size() > topShown_;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent))
            return;
        const size_t total = project_->Tree().Nodes()[0].children.size();
        // With 1200 top level entries the view gets 500, then 1000, then 1200; the last call
        // announces rows 1000 to 1199.
        const size_t more = std::min(total, topShown_ + Batch);
        beginInsertRows({}, int(topShown_), int(more) - 1);
        // Changed between begin and end, because rowCount() reads it and has to give the old count
        // before the insertion and the new one after.
        topShown_ = more;
        endInsertRows();
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const auto& node = NodeOf(index);
        if (role == Qt::DisplayRole)
            return Text(node);
        if (role == Qt::ToolTipRole)
            return node.line > 0
                       ? QStringLiteral("%1:%2").arg(QFileInfo(node.file).fileName()).arg(node.line)
                       : node.file;
        return {};
    }

    // Static, so that Texts() can word the entries just as the view does.
    static QString Text(const TeXOutline::Tree::Node& node) {
        switch (node.kind) {
        case Kind::Label:
            return QStringLiteral("label: ") + node.title;
        case Kind::Caption:
            return QStringLiteral("caption: ") + node.title;
        case Kind::File:
            return QStringLiteral("[") + node.title + QStringLiteral("]");
        default:
            return node.title;
        }
    }

private:
    // Notes the place of each node among its siblings. If a node's children are 4, 7 and 9,
    // rows_[7] becomes 1. The root has no parent and keeps 0.
    void rebuildRows() {
        const auto& nodes = project_->Tree().Nodes();
        rows_.assign(nodes.size(), 0);
        for (const auto& node : nodes)
            for (size_t row = 0; row < node.children.size(); ++row)
                rows_[size_t(node.children[row])] = int(row);
    }

    static constexpr size_t Batch = 500;
    ProjectOutline* project_;
    std::vector<int> rows_;
    size_t topShown_ = Batch;
};

OutlineDock::OutlineDock(ProjectOutline* project, QWidget* parent)
    : QDockWidget(QStringLiteral("Outline"), parent), project_(project),
      model_(new OutlineModel(project, this)), view_(new QTreeView(this)) {
    setObjectName(QStringLiteral("OutlineDock"));
    view_->setObjectName(QStringLiteral("OutlineView"));
    view_->setHeaderHidden(true);
    view_->setUniformRowHeights(true);
    view_->setModel(model_);
    setWidget(view_);
    connect(project_, &ProjectOutline::Updated, this, &OutlineDock::updated);
    connect(view_, &QTreeView::clicked, this, &OutlineDock::activate);
    connect(view_, &QTreeView::activated, this, &OutlineDock::activate);
}

void OutlineDock::updated(bool shapeChanged) {
    if (!shapeChanged)
        return; // only lines moved; they are read when an entry is used
    model_->Reset();
    // A long document opens folded to its top level.
    if (project_->Tree().Nodes().size() <= 2000)
        view_->expandAll();
}

void OutlineDock::activate(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const auto& node = model_->NodeOf(index);
    emit EntryActivated(node.file, node.line);
}

// Walks the tree itself and not the model, so top level entries the view has not fetched yet are
// listed too.
QStringList OutlineDock::Texts() const {
    QStringList texts;
    const auto& nodes = project_->Tree().Nodes();
    // A std::function because the lambda calls itself by name.
    const std::function<void(int, int)> walk = [&](int node, int depth) {
        for (int child : nodes[size_t(node)].children) {
            texts.append(QString(depth * 2, QLatin1Char(' ')) +
                         OutlineModel::Text(nodes[size_t(child)]));
            walk(child, depth + 1);
        }
    };
    if (!nodes.empty())
        walk(0, 0);
    return texts;
}
