/*
 * Binds a typed video number to the active window of the alarm-link grid. setWndNum loads a window
 * and its number, and Enter sends the edited text back with that same window index.
 */
#include "CAlarmLinkChannelSetWidget.h"

#include "ui_CAlarmLinkChannelSetWidget.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

CAlarmLinkChannelSetWidget::CAlarmLinkChannelSetWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::alarmlinkchannelset)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceTreeWidget"));
    setStyleSheet(QStringLiteral("QGroupBox{border:1px solid gray}"));
    m_ui->VideoNumText->setText(QStringLiteral("1"));
    // Digits only, so the "-" that joins the numbers never occurs in one.
    m_ui->lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d+$")), m_ui->lineEdit));
    m_window = 0;
    connect(m_ui->lineEdit, &QLineEdit::returnPressed, this, &CAlarmLinkChannelSetWidget::getVideoNum);
}

CAlarmLinkChannelSetWidget::~CAlarmLinkChannelSetWidget() = default;

void CAlarmLinkChannelSetWidget::setWndNum(QString vNum, int num)
{
    m_window = num;
    // Windows are counted from 0 inside and from 1 on screen: index 3 shows as 4.
    m_ui->VideoNumText->setText(QString::number(num + 1));
    m_ui->lineEdit->setText(vNum);
}

void CAlarmLinkChannelSetWidget::getVideoNum()
{
    // Enter gets here only with text the validator accepts, so not from an empty field; a direct
    // call sends the text as it is.
    emit updateVideoNum(m_ui->lineEdit->text(), m_window);
}
