/*
 * Edits a user's client rights as ten tick boxes. onShowUserAuthority copies a record in and turns
 * bit N of Right into the tick of row N; OK turns the ticks back into bits in that same copy and
 * emits it with setUserInfo, while Cancel closes and emits nothing. Between the two, the ticks
 * live in the first column of the model.
 */
#include "CUserAuthorityWidget.h"

#include "ui_CUserAuthorityWidget.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cstring>

CUserAuthorityWidget::CUserAuthorityWidget(QWidget *parent)
    : CBoxDialog(parent), m_ui(std::make_unique<Ui::CUserAuthorityWidget>()), m_user(std::make_unique<Halvo_UserInfo>())
{
    m_ui->setupUi(this);
    m_ui->tableViewRight->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_ui->tableViewRight->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_ui->toolButtonOK->setObjectName(QStringLiteral("EnableToolButton"));
    m_ui->toolButtonCancel->setObjectName(QStringLiteral("EnableToolButton"));
    setObjectName(QStringLiteral("BoxDialog_CUserAuthorityDlg"));
    setWindowTitle(tr("User Rights"));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    }
    // Position is meaning here: entry N labels bit N of Right, so reordering the names would
    // change which right a tick grants. There must be RightCount entries, since the rows are
    // filled with at(row).
    m_rightNames = {tr("Monitor"),   tr("Playback"),    tr("PTZ"),  tr("DeviceConfig"), tr("DeviceManger"),
                    tr("ClientLog"), tr("AlarmConfig"), tr("Emap"), tr("ClientConfig"), tr("Record")};
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Authority")});
    QTableView *view = m_ui->tableViewRight;
    view->setModel(m_model);
    view->setColumnWidth(0, 70);
    view->setColumnWidth(1, 200);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    std::memset(m_user.get(), 0, sizeof *m_user);

    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnOk);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnCancel);
    connect(m_ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserAuthorityWidget::onStateChangded);
}

CUserAuthorityWidget::~CUserAuthorityWidget() = default;

void CUserAuthorityWidget::onShowUserAuthority(Halvo_UserInfo user)
{
    *m_user = user;
    m_model->removeRows(0, m_model->rowCount());
    for (int row = 0; row < RightCount; ++row) {
        auto *number = new QStandardItem(QString::number(row + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        auto *name = new QStandardItem(m_rightNames.at(row));
        name->setTextAlignment(Qt::AlignCenter);
        m_model->insertRow(row, {number, name});
    }
    for (int row = 0; row < RightCount; ++row) {
        // Right 5 is binary 101, so rows 0 and 2 (Monitor and PTZ) are ticked. The cast makes the
        // shift work on an unsigned value.
        const bool granted = (uint32_t(m_user->Right) >> row) & 1u;
        m_model->item(row, 0)->setCheckState(granted ? Qt::Checked : Qt::Unchecked);
    }
    // The first-run user's rights are all its own and cannot be changed.
    const bool editable = m_user->Type != 0;
    // Cancel is left enabled, so a record of Type 0 can be looked at and the dialog closed.
    m_ui->tableViewRight->setEnabled(editable);
    m_ui->checkBoxSelectAll->setEnabled(editable);
    m_ui->toolButtonOK->setEnabled(editable);
}

void CUserAuthorityWidget::onStateChangded(int state)
{
    // Anything but a full tick, a partial state included, unticks all rows.
    const Qt::CheckState tick = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, 0)->setCheckState(tick);
}

void CUserAuthorityWidget::onBtnOk()
{
    // Built from zero, so only bits 0 to 9 can be set: ticks in rows 0 and 3 give 1 + 8 = 9, and
    // with every row ticked the result is 1023 whatever higher bits came in.
    int rights = 0;
    for (int row = 0; row < m_model->rowCount() && row < RightCount; ++row) {
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            rights |= 1 << row;
    }
    m_user->Right = rights;
    emit setUserInfo(*m_user);
    close();
}

void CUserAuthorityWidget::onBtnCancel()
{
    close();
}
