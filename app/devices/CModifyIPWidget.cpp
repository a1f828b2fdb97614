/*
 * Edits a found device's network settings and sends them in one call together with the typed user
 * name and password. The form's fields are the only store for the address values: setters write
 * them and getters read them back, while the device key and row are plain members. After a
 * successful save the values leave through ipSaved with the row, so both members must be set
 * before onSave.
 */
#include "CModifyIPWidget.h"

#include "CGlobalLogic.h"
#include "DeviceFormRules.h"
#include "FancyMessageBox.h"
#include "MainValues.h"
#include "ResultText.h"

#include <QRegularExpressionValidator>

CModifyIPWidget::CModifyIPWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("ItemDelegateWidget"));
    const QRegularExpression address(DeviceFormRules::maskedIPv4Pattern());
    for (QLineEdit *field : {lineEditIP, lineEditSubMask, lineEditGateway}) {
        // The mask fixes the dots and allows up to three digits per part; text() drops the blanks,
        // so an untouched field reads as "..." rather than as empty.
        field->setInputMask(QStringLiteral("000.000.000.000"));
        field->setValidator(new QRegularExpressionValidator(address, field));
    }
    lineEditUserName->setText(MainValues::defaultUserText());
    connect(toolButtonOK, &QAbstractButton::clicked, this, &CModifyIPWidget::onSave);
}

void CModifyIPWidget::setIP(const QString &address)
{
    lineEditIP->setText(address);
}

void CModifyIPWidget::setPort(int port)
{
    lineEditPort->setText(QString::number(port));
}

void CModifyIPWidget::setGateway(const QString &gateway)
{
    lineEditGateway->setText(gateway);
}

void CModifyIPWidget::setSubMask(const QString &mask)
{
    lineEditSubMask->setText(mask);
}

QString CModifyIPWidget::ip() const
{
    return lineEditIP->text();
}

int CModifyIPWidget::port() const
{
    bool ok = false;
    const int value = lineEditPort->text().toInt(&ok);
    return ok ? value : 0;
}

QString CModifyIPWidget::subMask() const
{
    return lineEditSubMask->text();
}

QString CModifyIPWidget::gateway() const
{
    return lineEditGateway->text();
}

void CModifyIPWidget::onSave()
{
    const int result = CGlobalLogic::Instance()->modifyIPWithoutLogin(
        m_deviceKey, ip(), port(), subMask(), gateway(), lineEditUserName->text(), lineEditPassword->text());
    // A failure emits nothing and keeps the fields, so the user can correct them and save again.
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Success!"));
        emit ipSaved(m_row, ip(), port(), subMask(), gateway());
        return;
    }
    FancyMessageBox::showMessage(ResultText::general(result));
}
