#pragma once

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>
#include <functional>

class Dataset;

// Colours of one cell as a painting hook decides them; an invalid colour keeps the grid's own.
struct CellColours
{
    QColor background;
    QColor text;
};

// Decides the colours of the cell at a dataset position and field. Called only for cells that are
// painted, so it may read the row's values freely.
using CellPainter = std::function<void(int position, int field, CellColours& colours)>;

// Draws and edits the cells of a DataGrid.
//  - colours: the column's background, then the painting hook; in a selected row a painted
//    background is mixed with the highlight so that the row stays recognisable;
//  - editing: one line editor for every kind, filled with the field's text (dates dd.MM.yyyy) and
//    parsed back by the field's kind; a text that does not parse writes nothing and is reported
//    (invalidText), so that the grid can keep it in the cell. Enter, Up and Down in an editor are
//    handed to the grid (editorKeyPressed) before anything is committed, so that the grid commits
//    the editor first and then applies its own key rules;
//  - check boxes: a cell that shows only a check box (a Boolean field) has it in its middle, and
//    only a click inside that box toggles it;
//  - tool tips: the full text of a cell that does not fit, measured with the cell's own font;
//  - the current cell of a focused grid is framed, so the keyboard's place is plain to see.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);

    void setDataset(Dataset* dataset) { m_dataset = dataset; }
    void setCellPainter(CellPainter painter) { m_painter = std::move(painter); }
    const CellPainter& cellPainter() const { return m_painter; }
    void setColumnBackground(int field, const QColor& colour);
    void setToolTipsEnabled(bool on) { m_toolTips = on; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether an editor's text can be written to the field of a cell (empty text is null).
    bool holdsValue(const QString& text, const QModelIndex& index) const;

Q_SIGNALS:
    void editorKeyPressed(QWidget* editor, int key, Qt::KeyboardModifiers modifiers);
    void invalidText(const QModelIndex& index, const QString& text);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    static bool showsOnlyCheckBox(const QStyleOptionViewItem& item);
    static void paintCurrentCellFrame(QPainter* painter, const QStyleOptionViewItem& item);
    QRect centredCheckBox(const QStyleOptionViewItem& item) const;
    bool toggleCentredCheckBox(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& item,
                               const QModelIndex& index);

    Dataset* m_dataset = nullptr;
    CellPainter m_painter;
    QHash<int, QColor> m_backgrounds;
    bool m_toolTips = true;
};
