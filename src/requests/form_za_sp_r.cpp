#include "requests/form_za_sp_r.h"

#include "ui/uihelpers.h"

#include <QVBoxLayout>

namespace {
constexpr int clientWidth = 575;
constexpr int clientHeight = 611;
constexpr int purchasingHeight = 337;
constexpr int buttonsHeight = 41;
} // namespace

TForm_za_sp_R::TForm_za_sp_R(const TTek_polz& user, QWidget* parent) : QDialog(parent), m_user(user)
{
    setObjectName(QStringLiteral("Form_za_sp_R"));
    setWindowTitle(QStringLiteral("Редактирование позиции Заявки"));
    setFont(ui::designFont(QStringLiteral("Tahoma"), 15));

    Panel_main = new QWidget;
    Panel_main->setObjectName(QStringLiteral("Panel_main"));
    Panel_R_za_sp = new QWidget;
    Panel_R_za_sp->setObjectName(QStringLiteral("Panel_R_za_sp"));
    Panel_R_za_sp->setFixedHeight(ui::px(purchasingHeight));
    Panel_buttons = new QWidget;
    Panel_buttons->setObjectName(QStringLiteral("Panel_buttons"));
    Panel_buttons->setFixedHeight(ui::px(buttonsHeight));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_main, 1);
    layout->addWidget(Panel_R_za_sp);
    layout->addWidget(Panel_buttons);
    FormCreate();
}

void TForm_za_sp_R::FormCreate()
{
    const bool purchasing = m_user.seesAllWorkshops();
    Panel_R_za_sp->setVisible(purchasing);
    const int height = purchasing ? clientHeight : clientHeight - purchasingHeight;
    resize(ui::px(clientWidth), ui::px(height));
}
