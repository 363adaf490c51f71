#pragma once
// CFavGrpView: the favourite groups of the channel screen (form 172, tree
// 1020). A root "Favorites" (item data 0) holds one item per group in
// FAVGRP_Seq order, each carrying its FAVGRP_ID as item data. The view adds,
// renames (label editing, 15 bytes), deletes and reorders (drag one group
// onto another) groups, writing each change at once, and tells the other
// views of the document which group is selected: the group's id, 0 for the
// root, -1 when the file has no groups. After a deletion it announces the
// deleted group's id, which the other views treat as "no group".
//
// Commands 32774 Add, 32775 Edit and 32778 Delete are in the view's table.

#include "db/channel_db.h"
#include "framework/drag_helper.h"
#include "framework/view.h"

#include <QPixmap>
#include <QPoint>
#include <QString>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

class CFavGrpView : public framework::View, private framework::DragClient {
    Q_OBJECT
public:
    explicit CFavGrpView(framework::Document* pDocument, QWidget* pParent = nullptr);
    ~CFavGrpView() override;

    void OnInitialUpdate() override;  // Load

    QTreeWidget* TreeCtrl() const { return m_pTree; }
    QTreeWidgetItem* RootItem() const;
    int16_t RootToggleState() const { return m_nRootToggle; }
    bool IsDragging() const { return m_drag.IsDragging(); }

    // Image indexes of the strip: root collapsed, root expanded, group.
    static constexpr int kImageRootCollapsed = 0;
    static constexpr int kImageRootExpanded = 1;
    static constexpr int kImageGroup = 2;
    // Which strip image an item shows (for tests): -1 when none.
    int ItemImage(QTreeWidgetItem* pItem) const;

    void OnAdd();
    void OnEdit();
    void OnDelete();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    class LabelDelegate;
    friend class LabelDelegate;

    void Load();
    void BuildImages();
    void SetItemImage(QTreeWidgetItem* pItem, int nImage);
    QTreeWidgetItem* SelectedItem() const;
    void Announce(int nHint);
    void OnSelChanged();
    // End of a label edit with a new text: store it, keep it on success.
    void OnEndLabelEdit(QTreeWidgetItem* pItem, const QString& strText);
    void OnContextMenu(const QPoint& ptViewport);
    bool OnRootPress(const QPoint& ptViewport);

    // Drag and drop of one group onto another.
    framework::DragPress OnSourcePress(const QPoint& pt, Qt::KeyboardModifiers modifiers) override;
    void OnSourceDragStart(const QPoint& ptPress, const QPoint& ptGlobal) override;
    void OnDragLeave(const framework::DragTarget& previous) override;
    void OnDragOver(const framework::DragTarget& target) override;
    void OnDrop(const framework::DragTarget& target) override;
    void ShowFailure();

    QTreeWidget* m_pTree = nullptr;
    CChannelDb m_db;
    QPixmap m_images[3];
    bool m_bImagesBuilt = false;
    int16_t m_nRootToggle = 0;
    bool m_bLoading = false;

    // Drag state.
    framework::DragHelper m_drag{this, this};
    QTreeWidgetItem* m_pDragItem = nullptr;
    QTreeWidgetItem* m_pDropItem = nullptr;
};
