/*
 * Keeps one card per user in a horizontal layout, with the add button and the filler behind them.
 * Cards are built only in onUserAdded, the slot for the userAdded signal of CGlobalLogic, so
 * onAddUser just asks for a user and makes no card itself. m_cardCount is the number of cards in
 * the layout; it decides where the next one goes and whether the add button shows.
 */
#include "CUserListWidget.h"

#include "CGlobalLogic.h"
#include "CSkinManager.h"
#include "CUserInfoWidget.h"
#include "FixedText.h"
#include "ui_CUserListWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
constexpr int AllRights = 0xFFFF;
constexpr int LastOperatorNumber = 254;
} // namespace

CUserListWidget::CUserListWidget(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::CUserListWidget>())
{
    m_ui->setupUi(this);
    m_ui->groupBoxUserList->setObjectName(QStringLiteral("ButtonPanelGroup"));
    m_row = new QHBoxLayout(m_ui->groupBoxUserList);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("AddUserButton"));
    m_add->setFixedSize(150, 115);
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_add->setToolTip(tr("Add"));
    // A picture and a word, so the add card is no blank box.
    m_add->setIcon(QIcon(CSkinManager::skinPath() + QStringLiteral("/buttons/AddUser.png")));
    m_add->setIconSize(QSize(56, 56));
    m_add->setText(tr("Add"));
    m_add->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_filler = new QFrame(this);
    m_row->addWidget(m_add);
    m_row->addWidget(m_filler, 1);

    Halvo_UserInfo login{};
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->getLoginedUser(&login);
    m_add->setEnabled(login.Type == 0 && login.Name[0]);
    connect(m_add, &QToolButton::clicked, this, &CUserListWidget::onAddUser);
    // Connected before loadUsers so that no signal raised during the load is missed.
    connect(facade, &CGlobalLogic::userAdded, this, &CUserListWidget::onUserAdded);
    facade->loadUsers();
}

CUserListWidget::~CUserListWidget() = default;

void CUserListWidget::onUserAdded(Halvo_UserInfo user)
{
    auto *card = new CUserInfoWidget(this);
    card->setUserInfo(user);
    // The third argument is a stretch factor and not a position: the first card gets 0, the second
    // 1.
    m_row->insertWidget(m_cardCount, card, m_cardCount);
    ++m_cardCount;
    // The add button and the filler stay last.
    m_row->removeWidget(m_add);
    m_row->addWidget(m_add, m_cardCount);
    m_row->removeWidget(m_filler);
    m_row->addWidget(m_filler, m_cardCount + 1);
    connect(card, &CUserInfoWidget::removeUser, this, &CUserListWidget::onUserRemoved);
    if (m_cardCount >= MaxCards)
        m_add->hide();
}

void CUserListWidget::onAddUser()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->addUser(QStringLiteral("operator"), QString(), AllRights) > 0)
        return;
    // The plain name was tried first, then come operator2 to operator254. Any refusal moves on to
    // the next number, and after the last the slot ends without a message.
    for (int n = 2; n <= LastOperatorNumber; ++n) {
        if (facade->addUser(QStringLiteral("operator%1").arg(n), QString(), AllRights) > 0)
            return;
    }
}

void CUserListWidget::onUserRemoved(long id)
{
    for (int i = 0; i < m_row->count(); ++i) {
        // The add button and the filler are in the same layout; the cast gives null for them.
        auto *card = qobject_cast<CUserInfoWidget *>(m_row->itemAt(i)->widget());
        if (!card || card->getUserInfo().ID != id)
            continue;
        const Halvo_UserInfo user = card->getUserInfo();
        if (!CGlobalLogic::Instance()->removeUser(FixedText::read(user.Name)))
            return;
        --m_cardCount;
        m_row->removeWidget(card);
        // The card is the sender of the signal being handled, so deleting it here would return
        // into a destroyed object. It stays a hidden child of this widget.
        card->hide();
        if (m_cardCount < MaxCards)
            m_add->show();
        return;
    }
}
