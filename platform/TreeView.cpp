/*
 * A single-column tree whose nodes are addressed by unique string keys. TreeNodes::Add places each
 * new item relative to an existing key and records it in a key-to-item map, which Clear empties
 * together with the tree. TreeView reports clicks and Return, Enter or Space as NodeClick with the
 * node's key and caption, and mouse moves as MouseMove. Typed text goes to a type-ahead search
 * before the view's own key handling. A tooltip appears only for a caption cut short by the column
 * width.
 */
#include "TreeView.h"

#include "MouseMasks.h"
#include "TreeTypeAhead.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

TreeNode TreeNodes::Add(const QString& relative, int relationship, const QString& key, const QString& text)
{
    // Empty and duplicate keys are refused before any item exists, so nothing has to be undone.
    if (key.isEmpty())
        throw TreeNodeError("TreeView: a node needs a key");
    if (m_byKey.contains(key))
        throw TreeNodeError("TreeView: key is not unique: " + key.toStdString());

    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, TreeView::KeyRole, key);

    // With no relative, only tvwFirst puts the node first; any other relationship value, even an
    // invalid one, appends it at the top level.
    if (relative.isEmpty()) {
        if (relationship == tvwFirst)
            m_tree->insertTopLevelItem(0, item);
        else
            m_tree->addTopLevelItem(item);
    } else {
        QTreeWidgetItem* rel = m_byKey.value(relative);
        if (!rel) {
            delete item;
            throw TreeNodeError("TreeView: no node with key " + relative.toStdString());
        }
        QTreeWidgetItem* parent = rel->parent();
        // Inserts at the relative's index plus the offset, among its siblings or the top-level
        // items. For example, with the relative at index 2, tvwNext puts the node at 3, and
        // tvwPrevious puts it at 2, which moves the relative to 3.
        const auto insertSibling = [&](int offset) {
            if (parent)
                parent->insertChild(parent->indexOfChild(rel) + offset, item);
            else
                m_tree->insertTopLevelItem(m_tree->indexOfTopLevelItem(rel) + offset, item);
        };
        switch (relationship) {
        case tvwChild:
            rel->addChild(item);
            break;
        case tvwNext:
            insertSibling(1);
            break;
        case tvwPrevious:
            insertSibling(0);
            break;
        // With a relative, tvwFirst and tvwLast make the node the first or last sibling of that
        // relative, not its child.
        case tvwFirst:
            if (parent)
                parent->insertChild(0, item);
            else
                m_tree->insertTopLevelItem(0, item);
            break;
        case tvwLast:
            if (parent)
                parent->addChild(item);
            else
                m_tree->addTopLevelItem(item);
            break;
        default:
            // The item is in neither the tree nor the map yet, so it is deleted here before the
            // throw.
            delete item;
            throw TreeNodeError("TreeView: invalid relationship " + std::to_string(relationship));
        }
    }
    // Recorded only after placement succeeded, so a throw leaves the map as it was.
    m_byKey.insert(key, item);
    return TreeView::nodeOf(item);
}

void TreeNodes::Clear()
{
    m_tree->clear();
    // The map must be emptied with the tree, or it would keep pointers to deleted items.
    m_byKey.clear();
}

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Captions longer than the list is wide end in "…" and show whole in their tooltip; the list
    // never scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    header()->setStretchLastSection(true);

    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(10.5);
    setFont(f);

    m_typeAhead = new TreeTypeAhead(this, {});

    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item)
            Q_EMIT NodeClick(nodeOf(item));
    });
}

TreeNode TreeView::nodeOf(const QTreeWidgetItem* item)
{
    return TreeNode{item->data(0, KeyRole).toString(), item->text(0)};
}

void TreeView::setTypeAheadInitials(typeahead::Initials initials) { m_typeAhead->setInitials(std::move(initials)); }

void TreeView::keyPressEvent(QKeyEvent* event)
{
    // Letters and digits search here, never the view's own prefix search; with Ctrl or Alt they
    // are the window's.
    const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // The text goes to the type-ahead only without Ctrl, Alt or Meta, and the key is consumed only
    // when the type-ahead reports that it took the text.
    if (!(event->modifiers() & chord) && m_typeAhead->type(event->text())) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current item, these keys fall through to the base view.
        if (QTreeWidgetItem* item = currentItem()) {
            Q_EMIT NodeClick(nodeOf(item));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TreeView::captionCut(const QModelIndex& index) const
{
    const QRect cell = visualRect(index);
    if (!index.isValid() || cell.isEmpty())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data(Qt::DisplayRole).toString();
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The style keeps a small margin inside the text rectangle.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
    return option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

bool TreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (captionCut(index))
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(),
                               visualRect(index));
        else
            QToolTip::hideText();
        // Returning true for every tooltip event keeps the base view from showing its own tooltip
        // over uncut captions.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void TreeView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    // The position is mapped from the viewport into the widget's own coordinates, so the frame
    // offset is included.
    const QPointF p = viewport()->mapTo(this, event->position().toPoint());
    Q_EMIT MouseMove(mousemasks::buttonMask(event->buttons()), mousemasks::shiftMask(event->modifiers()), float(p.x()),
                     float(p.y()));
}
