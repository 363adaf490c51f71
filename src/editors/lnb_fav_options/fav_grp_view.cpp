#include "editors/lnb_fav_options/fav_grp_view.h"

#include "db/db_globals.h"
#include "db/db_transaction.h"
#include "db/records.h"
#include "editors/common/edit_menu.h"
#include "editors/common/list_drag.h"
#include "framework/document.h"
#include "framework/message_boxes.h"
#include "framework/names_codec.h"
#include "framework/popup_menu.h"
#include "res/resource_ids.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QValidator>

namespace {

const QString kRootText = QStringLiteral("Favorites");
const QString kNewGroupText = QStringLiteral("New");
const QString kCanceledText = QStringLiteral("Error! Your job is canceled.");

// Group names are 15 bytes, shown in the character set of names.
constexpr int kGroupNameLimit = kNameLen - 1;
constexpr int kImageWidth = 18;

// Takes no more than the bytes a group name holds, as the length limit of a
// field does. A character the set cannot hold gets through here and is
// refused, with a message, when the edit ends.
class NameBytesValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& strInput, int&) const override
    {
        QByteArray bytes;
        if (framework::NamesCodec::Encode(strInput, &bytes) && bytes.size() > kGroupNameLimit)
            return Invalid;
        return Acceptable;
    }
};

}  // namespace

// Label editing: a 15-character editor whose end goes through the view.
// While it is open, Enter, Escape, Delete and Ctrl keys belong to it and
// never reach the frame's shortcuts.
class CFavGrpView::LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(CFavGrpView* pView) : QStyledItemDelegate(pView), m_pView(pView) {}

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* pEdit = new QLineEdit(pParent);
        pEdit->setObjectName(QStringLiteral("IDC_FAVGRP_LABEL_EDIT"));
        pEdit->setMaxLength(kGroupNameLimit);
        pEdit->setValidator(new NameBytesValidator(pEdit));
        pEdit->installEventFilter(const_cast<LabelDelegate*>(this));
        return pEdit;
    }

    void setModelData(QWidget* pEditor, QAbstractItemModel*,
                      const QModelIndex& index) const override
    {
        auto* pEdit = qobject_cast<QLineEdit*>(pEditor);
        if (!pEdit)
            return;
        if (QTreeWidgetItem* pItem = m_pView->m_pTree->itemFromIndex(index))
            m_pView->OnEndLabelEdit(pItem, pEdit->text());
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::ShortcutOverride) {
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            const int nKey = pKey->key();
            if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Escape ||
                nKey == Qt::Key_Delete || (pKey->modifiers() & Qt::ControlModifier)) {
                pEvent->accept();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(pWatched, pEvent);
    }

private:
    CFavGrpView* m_pView;
};

CFavGrpView::CFavGrpView(framework::Document* pDocument, QWidget* pParent)
    : framework::View(pDocument, pParent)
{
    setObjectName(QStringLiteral("IDD_FAVGRP_FORM"));
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("IDC_FAVGRP_TREE"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setColumnCount(1);
    m_pTree->setRootIsDecorated(false);
    m_pTree->setItemsExpandable(false);
    m_pTree->setExpandsOnDoubleClick(false);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTree->setIconSize(QSize(kImageWidth, kImageWidth));
    m_pTree->setItemDelegate(new LabelDelegate(this));
    m_pTree->setContextMenuPolicy(Qt::NoContextMenu);
    m_pTree->installEventFilter(this);
    m_pTree->viewport()->installEventFilter(this);
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CFavGrpView::OnSelChanged);
    m_drag.WatchSource(m_pTree->viewport());

    MapCommand(ID_EDIT_ADD, [this] { OnAdd(); });
    MapCommand(ID_EDIT_EDIT, [this] { OnEdit(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnDelete(); });
}

CFavGrpView::~CFavGrpView() = default;

void CFavGrpView::resizeEvent(QResizeEvent* pEvent)
{
    framework::View::resizeEvent(pEvent);
    // The tree fills the pane with its border outside.
    m_pTree->setGeometry(-2, -2, pEvent->size().width() + 4, pEvent->size().height() + 4);
}

// ------------------------------------------------------------------ images

void CFavGrpView::BuildImages()
{
    // One strip of three 18-pixel images on magenta, magenta transparent.
    const QColor kMagenta(255, 0, 255);
    QPixmap strip(kImageWidth * 3, kImageWidth);
    strip.fill(kMagenta);
    {
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // 0, 1: a folder, closed and open; 2: a star for a group.
        for (int i = 0; i < 2; ++i) {
            const int x = i * kImageWidth;
            painter.setPen(QColor(128, 96, 0));
            painter.setBrush(QColor(240, 200, 80));
            painter.drawRect(x + 2, 5, 13, 9);
            painter.drawRect(x + 2, 3, 5, 2);
            if (i == 1) {
                painter.setBrush(QColor(255, 224, 128));
                painter.drawPolygon(QPolygon({QPoint(x + 4, 8), QPoint(x + 17, 8),
                                              QPoint(x + 15, 14), QPoint(x + 2, 14)}));
            }
        }
        const int x = 2 * kImageWidth;
        painter.setPen(QColor(160, 80, 0));
        painter.setBrush(QColor(255, 200, 0));
        painter.drawPolygon(QPolygon({QPoint(x + 9, 1), QPoint(x + 11, 7), QPoint(x + 17, 7),
                                      QPoint(x + 12, 11), QPoint(x + 14, 17), QPoint(x + 9, 13),
                                      QPoint(x + 4, 17), QPoint(x + 6, 11), QPoint(x + 1, 7),
                                      QPoint(x + 7, 7)}));
    }
    strip.setMask(strip.createMaskFromColor(kMagenta, Qt::MaskInColor));
    for (int i = 0; i < 3; ++i)
        m_images[i] = strip.copy(i * kImageWidth, 0, kImageWidth, kImageWidth);
    m_bImagesBuilt = true;
}

void CFavGrpView::SetItemImage(QTreeWidgetItem* pItem, int nImage)
{
    // The same image whether or not the item is selected.
    QIcon icon;
    icon.addPixmap(m_images[nImage], QIcon::Normal);
    icon.addPixmap(m_images[nImage], QIcon::Selected);
    pItem->setIcon(0, icon);
    pItem->setData(0, Qt::UserRole + 1, nImage);
}

int CFavGrpView::ItemImage(QTreeWidgetItem* pItem) const
{
    if (!pItem)
        return -1;
    const QVariant image = pItem->data(0, Qt::UserRole + 1);
    return image.isValid() ? image.toInt() : -1;
}

// -------------------------------------------------------------------- load

QTreeWidgetItem* CFavGrpView::RootItem() const
{
    return m_pTree->topLevelItemCount() > 0 ? m_pTree->topLevelItem(0) : nullptr;
}

void CFavGrpView::OnInitialUpdate()
{
    Load();
}

void CFavGrpView::Load()
{
    {
        // Emptying the tree announces nothing.
        const QSignalBlocker block(m_pTree);
        m_pTree->clear();
    }
    m_pDropItem = nullptr;
    m_pDragItem = nullptr;
    if (!m_bImagesBuilt)
        BuildImages();
    if (!g_db)
        return;

    auto* pRoot = new QTreeWidgetItem(QStringList(kRootText));
    pRoot->setData(0, Qt::UserRole, 0);
    SetItemImage(pRoot, kImageRootExpanded);
    m_pTree->addTopLevelItem(pRoot);

    FavGroupRecord* pGroups = nullptr;
    const int nGroups = m_db.ListFavGroups(&pGroups);
    if (nGroups < 0)
        return;
    for (int i = 0; i < nGroups; ++i) {
        auto* pItem = new QTreeWidgetItem(
                QStringList(framework::NamesCodec::DecodeField(pGroups[i].name, kNameLen)));
        pItem->setData(0, Qt::UserRole, static_cast<int>(pGroups[i].FAVGRP_ID));
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
        SetItemImage(pItem, kImageGroup);
        pRoot->addChild(pItem);
        if (i == 0)
            m_pTree->setCurrentItem(pItem);  // announces the first group
    }
    delete[] pGroups;
    if (nGroups == 0)
        Announce(-1);
    pRoot->setExpanded(true);
}

// ---------------------------------------------------------------- announce

QTreeWidgetItem* CFavGrpView::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_pTree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void CFavGrpView::Announce(int nHint)
{
    if (framework::Document* pDoc = GetDocument())
        pDoc->UpdateAllViews(this, nHint);
}

void CFavGrpView::OnSelChanged()
{
    if (QTreeWidgetItem* pItem = SelectedItem())
        Announce(pItem->data(0, Qt::UserRole).toInt());
}

void CFavGrpView::ShowFailure()
{
    framework::MessageBoxes::Show(kCanceledText);
}

// -------------------------------------------------------------- commands

void CFavGrpView::OnAdd()
{
    if (!g_db)
        return;
    QTreeWidgetItem* pRoot = RootItem();
    if (!pRoot)
        return;
    // The group exists in the file before its item does: a failed insert
    // leaves the tree as it was.
    const int nId = m_db.InsertFavGroup(kNewGroupText.toLatin1().constData());
    if (nId <= 0) {
        ShowFailure();
        return;
    }
    auto* pItem = new QTreeWidgetItem(QStringList(kNewGroupText));
    pItem->setData(0, Qt::UserRole, nId);
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    SetItemImage(pItem, kImageGroup);
    pRoot->addChild(pItem);
    pRoot->setExpanded(true);
    m_pTree->setCurrentItem(pItem);  // announces it
    g_bModified = 1;
    // The editor stays open for the group's name; the name is stored when
    // the edit ends.
    m_pTree->setFocus();
    m_pTree->editItem(pItem, 0);
}

void CFavGrpView::OnEdit()
{
    QTreeWidgetItem* pItem = SelectedItem();
    // The root is not a group: its label is not edited.
    if (!pItem || pItem == RootItem())
        return;
    m_pTree->setFocus();
    m_pTree->editItem(pItem, 0);
}

void CFavGrpView::OnEndLabelEdit(QTreeWidgetItem* pItem, const QString& strText)
{
    const int nId = pItem->data(0, Qt::UserRole).toInt();
    if (!g_db || nId <= 0)
        return;
    // A label left as it was keeps the bytes the file holds.
    if (strText == pItem->text(0))
        return;
    QByteArray name;
    if (!framework::NamesCodec::EncodeTyped(strText, kGroupNameLimit, &name))
        return;  // the label keeps the name the file holds
    if (m_db.RenameFavGroup(name.constData(), static_cast<uint16_t>(nId)) < 0) {
        ShowFailure();
        return;
    }
    pItem->setText(0, framework::NamesCodec::Decode(name));
    g_bModified = 1;
}

void CFavGrpView::OnDelete()
{
    if (!g_db)
        return;
    QTreeWidgetItem* pItem = SelectedItem();
    // The root is not a group: there is nothing to delete.
    if (!pItem || pItem == RootItem())
        return;
    if (framework::MessageBoxes::Show(
                QStringLiteral("Do you want to remove this favorite group from DB?"),
                framework::MbButtons::YesNo, framework::MbIcon::Question) != IDYES)
        return;
    const int nId = pItem->data(0, Qt::UserRole).toInt();
    {
        // The group and its entries go together or not at all.
        CDbTransaction txn;
        if (txn.Result() != 0 || m_db.DeleteFavGroup(static_cast<uint16_t>(nId)) < 0 ||
            txn.Commit() != 0) {
            txn.Rollback();
            ShowFailure();
            return;
        }
    }
    if (m_pDropItem == pItem)
        m_pDropItem = nullptr;
    delete pItem;  // a new selection, if any, is announced as usual
    // The other views learn that the group they were told of is gone.
    Announce(nId);
    g_bModified = 1;
}

// ----------------------------------------------------------- context menu

void CFavGrpView::OnContextMenu(const QPoint& ptViewport)
{
    QTreeWidgetItem* pItem = m_pTree->itemAt(ptViewport);
    if (!pItem)
        return;
    m_pTree->setCurrentItem(pItem);
    framework::PopupMenu menu;
    editors::AddEditItems(menu);
    menu.EnableItem(ID_RENUMBER, false);
    if (!g_db) {
        menu.EnableItem(ID_EDIT_ADD, false);
        menu.EnableItem(ID_EDIT_EDIT, false);
        menu.EnableItem(ID_EDIT_DELETE, false);
    }
    menu.Track(m_pTree->viewport()->mapToGlobal(ptViewport), this);
}

// ------------------------------------------------------------- root toggle

bool CFavGrpView::OnRootPress(const QPoint& ptViewport)
{
    QTreeWidgetItem* pRoot = RootItem();
    if (!pRoot || m_pTree->itemAt(ptViewport) != pRoot || SelectedItem() != pRoot)
        return false;
    m_pTree->setFocus();
    pRoot->setExpanded(!pRoot->isExpanded());
    SetItemImage(pRoot, m_nRootToggle);
    m_nRootToggle = m_nRootToggle == 0 ? 1 : 0;
    return true;
}

// ------------------------------------------------------------------ events

bool CFavGrpView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pTree && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // While a label editor is open its keys are its own.
        if (!m_pTree->indexWidget(m_pTree->currentIndex())) {
            if (pKey->key() == Qt::Key_F2) {
                OnEdit();
                return true;
            }
            if (pKey->key() == Qt::Key_Delete) {
                OnDelete();
                return true;
            }
        }
    } else if (pWatched == m_pTree->viewport() && pEvent->type() == QEvent::MouseButtonPress) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->button() == Qt::RightButton) {
            OnContextMenu(pMouse->position().toPoint());
            return true;
        }
    }
    return framework::View::eventFilter(pWatched, pEvent);
}

// ----------------------------------------------------------- drag and drop

framework::DragPress CFavGrpView::OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers)
{
    if (OnRootPress(pt))
        return framework::DragPress::kTake;
    return m_pTree->itemAt(pt) ? framework::DragPress::kArm : framework::DragPress::kNone;
}

void CFavGrpView::OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal)
{
    QTreeWidgetItem* pItem = m_pTree->itemAt(ptPress);
    // The root is not a group: it is never dragged.
    if (!pItem || pItem == RootItem())
        return;
    m_pDragItem = pItem;
    m_pDropItem = nullptr;
    m_drag.Begin(
            m_pTree,
            framework::DragHelper::PartImage(m_pTree->viewport(), m_pTree->visualItemRect(pItem)),
            framework::DragHelper::kHotSpot, ptGlobal);
}

void CFavGrpView::OnDragLeave(const framework::DragTarget&)
{
    if (m_pDropItem) {
        list_drag::SetDropHighlight(m_pTree, nullptr);
        m_pDropItem = nullptr;
    }
}

void CFavGrpView::OnDragOver(const framework::DragTarget& target)
{
    if (target.pWindow != m_pTree)
        return;
    m_pDropItem = m_pTree->itemAt(target.pt);
    list_drag::SetDropHighlight(m_pTree, m_pDropItem);
}

void CFavGrpView::OnDrop(const framework::DragTarget& target)
{
    // The release point is where the group lands.
    QTreeWidgetItem* pDragItem = m_pDragItem;
    m_pDragItem = nullptr;
    list_drag::SetDropHighlight(m_pTree, nullptr);
    if (target.pWindow != m_pTree)
        return;
    QTreeWidgetItem* pTarget = m_pDropItem;
    m_pDropItem = nullptr;
    if (!pTarget || pTarget == RootItem() || !pDragItem)
        return;
    const int nTargetId = pTarget->data(0, Qt::UserRole).toInt();
    const int nDragId = pDragItem->data(0, Qt::UserRole).toInt();
    {
        // Both places change or neither does.
        CDbTransaction txn;
        if (txn.Result() != 0 ||
            m_db.SwapFavGroupSeq(static_cast<uint16_t>(nTargetId), static_cast<uint16_t>(nDragId)) <
                    0 ||
            txn.Commit() != 0) {
            txn.Rollback();
            ShowFailure();
            return;
        }
    }
    // The items stay; their texts and ids change places.
    const QString strTargetText = pTarget->text(0);
    pTarget->setText(0, pDragItem->text(0));
    pTarget->setData(0, Qt::UserRole, nDragId);
    pDragItem->setText(0, strTargetText);
    pDragItem->setData(0, Qt::UserRole, nTargetId);
    g_bModified = 1;
}
