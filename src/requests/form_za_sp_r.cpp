#include "requests/form_za_sp_r.h"

#include "ui/uihelpers.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int clientWidth = 575;
constexpr int clientHeight = 611;
constexpr int purchasingHeight = 337;
constexpr int buttonsHeight = 41;
} // namespace

TForm_za_sp_R::TForm_za_sp_R(const TTek_polz& user, QWidget* parent) : QDialog(parent), m_user(user)
{
    setObjectName(u"Form_za_sp_R"_s);
    setWindowTitle(u"Редактирование позиции Заявки"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));

    Panel_main = new QWidget;
    Panel_main->setObjectName(u"Panel_main"_s);
    Panel_R_za_sp = new QWidget;
    Panel_R_za_sp->setObjectName(u"Panel_R_za_sp"_s);
    Panel_R_za_sp->setFixedHeight(ui::px(purchasingHeight));
    Panel_buttons = new QWidget;
    Panel_buttons->setObjectName(u"Panel_buttons"_s);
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
