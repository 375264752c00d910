#pragma once

#include <QHash>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "db/dataset.h"

// A row of buttons that moves through and edits a Dataset: first, prior page, prior, next, next
// page, last, append, delete, edit, cancel, save bookmark, go to bookmark and filter. Each button
// can be shown or hidden and carries its hint; buttons that cannot act are disabled. A page is 20
// rows. Actions that reach the database (a move posts an edited row) run guarded: a refusal shows
// the standard error message and the dataset stays where it was.
//
// Delete does not ask unless setConfirmDelete(true). The filter button emits filterRequested();
// the window decides what it opens.
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    enum class Button
    {
        First,
        PriorPage,
        Prior,
        Next,
        NextPage,
        Last,
        Append,
        Delete,
        Edit,
        Cancel,
        SaveBookmark,
        GotoBookmark,
        Filter
    };
    static constexpr int pageSize = 20;

    explicit RecordNavigator(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }

    // Shows exactly these buttons, in the fixed order above.
    void setVisibleButtons(const QList<Button>& buttons);
    void setButtonVisible(Button button, bool visible);
    QToolButton* button(Button button) const { return m_buttons.value(button); }
    static QString hint(Button button);
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    // Runs a button's action as a click would.
    void trigger(Button button);

Q_SIGNALS:
    void filterRequested();

private:
    void updateButtons();
    void act(Button button);

    QPointer<Dataset> m_dataset;
    QHash<Button, QToolButton*> m_buttons;
    Dataset::RowId m_bookmark = -1;
    bool m_confirmDelete = false;
};
