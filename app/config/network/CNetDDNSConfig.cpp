/*
 * Shows one dynamic DNS service at a time and runs the immediate apply beside the ordinary save.
 * readRecord notes the device and channel and fills the service list, whose selection signal makes
 * onSelectDDNS load the entry. onBtnApply checks the domain, stores it and sends a copy of the
 * record through m_apply. The answer comes back to onUpdateConfigByType, which reports the outcome
 * and asks for the connection status; the status answer passes through the same method and ends in
 * the label.
 */
#include "CNetDDNSConfig.h"

#include "ui_CNetDDNSConfig.h"

#include "CConfigTarget.h"
#include "CDeviceConfigWidget.h"
#include "ConfigLog.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"

#include <QStringList>

#include <cstring>

namespace {

constexpr int Services = 5;
constexpr size_t ServiceCount = 0;
// The blocks follow each other: the names start behind the 4-byte count and end at 4 + 5 * 64 =
// 324, where the entries start; these end at 324 + 5 * 336 = 2004, where the status starts.
constexpr ConfigTable Names{4, 64, Services};
constexpr ConfigTable Entries{324, 336, Services};
constexpr size_t TextWidth = 64;

enum EntryOffset : size_t
{
    // Offsets within one entry, not within the record. The password ends at 268 + 64 = 332, inside
    // the entry's 336 bytes.
    Enable = 0,
    Domain = 66,
    UserName = 204,
    Password = 268,
};

constexpr size_t Status = 2004;
// 2004 + 44 = 2048, so the status is the tail of the record and a status answer can be copied in
// without touching the entries.
constexpr int StatusLength = 44;
constexpr size_t StatusText = Status;
constexpr size_t StatusTextWidth = 32;
// A 32-bit flag right behind the status text, at 2004 + 32 = 2036.
constexpr size_t Connected = Status + 32;

// The translation context here is spelled differently from the class name, so these lines are
// looked up with translate() and this exact spelling; tr() would search under the class's own
// context.
const char *const Notes[] = {
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "Notes:"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "1. To add the domain name"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "   - Check Enable"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "   - Input the domain name and press Apply button at first,then "),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "     press OK button"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "2. To remove the domain name "),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "   - Uncheck the Enable and press Apply button at first,then press "),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "     OK button"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "3. Domain name field accepts only alpha numeric characters(a-z,0-9)"),
    QT_TRANSLATE_NOOP("CNETDDNSConfig", "   are valid"),
};

struct Outcome
{
    int code;
    const char *message;
};

// Keyed by the negative result the answer delivers, while the text shows the number without its
// sign. The context is the class name, so tr() finds these messages.
const Outcome Outcomes[] = {
    {-601, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name successfully removed(601)")},
    {-701, QT_TRANSLATE_NOOP("CNetDDNSConfig", "No record found(701)")},
    {-803, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Flood Detected 30 second block(803)")},
    {-901, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Please enter a valid domain name (901)")},
    {-902, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (902)")},
    {-903, QT_TRANSLATE_NOOP("CNetDDNSConfig", "This device is not allowed to work with Zarvo DDNS \u2013 Free (903)")},
    {-904, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (904)")},
    {-905, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (905)")},
    {-906, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (906)")},
    {-907, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "The Domain name is already in use, please choose a different Domain name (907)")},
    {-908, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name successfully updated (908)")},
    {-909, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name replaced successfully (909)")},
    {-910, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name successfully created (910)")},
    {-911, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (911)")},
    {-912, QT_TRANSLATE_NOOP("CNetDDNSConfig",
                             "Server is temporarily down, please try again later or contact support (912)")},
    {-3, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Connecting...")},
};

// 3 to 16 digits and lower-case letters of the code page, nothing else.
bool isValidDomain(const QByteArray &domain)
{
    // The length is counted in encoded bytes. "cam01" passes with 5; "ab" is too short, and
    // "Cam01" fails in the loop below because of its capital letter.
    if (domain.size() < 3 || domain.size() > 16)
        return false;
    for (const char c : domain)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

} // namespace

CNetDDNSConfig::CNetDDNSConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetDDNSConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDDNSConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    QStringList notes;
    for (const char *line : Notes)
        notes << QCoreApplication::translate("CNETDDNSConfig", line);
    ui->labelDDNSNotes->setText(notes.join(QLatin1Char('\n')));
    connect(ui->comboBoxDDNSType, &QComboBox::currentIndexChanged, this, &CNetDDNSConfig::onSelectDDNS);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetDDNSConfig::onCheckEnabledChanged);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CNetDDNSConfig::onBtnApply);
    ui->toolButtonApply->setObjectName(QStringLiteral("NormalControlButton"));
}

CNetDDNSConfig::~CNetDDNSConfig() = default;

QString CNetDDNSConfig::applyMessage(int nResult)
{
    // The first matching code wins: -907 gives the message for a name already in use. A result
    // without a row, such as 0, falls through to the general failure text.
    for (const Outcome &o : Outcomes)
        if (o.code == nResult)
            return tr(o.message);
    return tr("Failed!");
}

int CNetDDNSConfig::selectedEntry() const
{
    const int row = ui->comboBoxDDNSType->currentIndex();
    // The row can differ from the entry: if service 0 has no name, row 0 carries entry 1.
    return row < 0 ? -1 : ui->comboBoxDDNSType->itemData(row).toInt();
}

void CNetDDNSConfig::setApplyControlsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->labelDomainText), static_cast<QWidget *>(ui->labelMac),
                       static_cast<QWidget *>(ui->labelMacText), static_cast<QWidget *>(ui->labelDDNSStatus),
                       static_cast<QWidget *>(ui->labelDDNSStatusText), static_cast<QWidget *>(ui->labelDDNSNotes),
                       static_cast<QWidget *>(ui->toolButtonApply)})
        w->setVisible(visible);
}

void CNetDDNSConfig::readRecord(int nResult)
{
    const CConfigTarget &target = CConfigTarget::current();
    // Kept so that an apply goes to the device whose record is in the form, and so that answers
    // can be matched to it.
    m_lDeviceID = target.lDeviceID;
    m_nChannel = target.nChannel;
    qCDebug(lcConfig) << "Update DDNS Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // Clearing a filled list emits row -1, which onSelectDDNS ignores. The first item added then
    // becomes current and its signal loads that service's entry, so nothing needs loading after
    // the loop.
    ui->comboBoxDDNSType->clear();
    // Each item carries the index of its service, so a service after an
    // unnamed one still shows its own entry.
    const int count = r.count(ServiceCount, Services);
    for (int i = 0; i < count; ++i) {
        const QString name = DeviceText::read(r.entry(Names, i), 0, TextWidth);
        // The device's name serves as its own translation key; a name without a translation is
        // shown as it was sent.
        if (!name.isEmpty())
            ui->comboBoxDDNSType->addItem(tr(name.toUtf8().constData()), i);
    }
    ui->comboBoxDDNSType->setCurrentIndex(0);
    // Without a named service onSelectDDNS does not run for a row, so the apply controls it would
    // hide are shown here.
    if (ui->comboBoxDDNSType->count() == 0)
        setApplyControlsVisible(true);
}

void CNetDDNSConfig::onSelectDDNS(int row)
{
    if (row < 0)
        return;
    const ConfigRecord e = record().entry(Entries, ui->comboBoxDDNSType->itemData(row).toInt());
    const bool on = e.uint8(Enable) != 0;
    ui->checkBoxEnable->setChecked(on);
    ui->lineEditDomain->setText(DeviceText::read(e, Domain, TextWidth));
    ui->lineEditUserName->setText(DeviceText::read(e, UserName, TextWidth));
    ui->lineEditPassword->setText(DeviceText::read(e, Password, TextWidth));
    // Set directly because setChecked emits nothing if two services have the same switch state.
    for (QLineEdit *edit : {ui->lineEditDomain, ui->lineEditUserName, ui->lineEditPassword})
        edit->setEnabled(on);
    setApplyControlsVisible(false);
}

void CNetDDNSConfig::onCheckEnabledChanged(int state)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->lineEditDomain), static_cast<QWidget *>(ui->lineEditUserName),
                       static_cast<QWidget *>(ui->lineEditPassword), static_cast<QWidget *>(ui->toolButtonApply)})
        w->setEnabled(state != 0);
}

bool CNetDDNSConfig::writeRecord()
{
    ConfigRecord e = record().entry(Entries, selectedEntry());
    // With an empty list the index is -1 and there is no entry to fill; the record stays as it is
    // and the result is still true. Otherwise only the selected service's entry is written.
    if (!e.isValid())
        return true;
    e.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    DeviceText::write(e, Domain, TextWidth, ui->lineEditDomain->text(), DeviceText::FullWidth);
    DeviceText::write(e, UserName, TextWidth, ui->lineEditUserName->text(), DeviceText::FullWidth);
    DeviceText::write(e, Password, TextWidth, ui->lineEditPassword->text(), DeviceText::FullWidth);
    return true;
}

void CNetDDNSConfig::onBtnApply()
{
    // The apply sends every entry: never before the record was read.
    if (!saveAllowed())
        return;
    if (!isValidDomain(DeviceText::encode(ui->lineEditDomain->text()))) {
        FancyMessageBox::showMessage(QStringLiteral("Domain Name is Invalid (Domain Name should be between 3 to 16 "
                                                    "characters. No special characters are allowed)"));
        return;
    }
    // An empty list gives -1, which becomes entry 0 here. That case matters because readRecord
    // shows the Apply button only when no service is named.
    ConfigRecord e = record().entry(Entries, std::max(selectedEntry(), 0));
    e.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    DeviceText::write(e, Domain, TextWidth, ui->lineEditDomain->text(), DeviceText::FullWidth);
    // write() copies all 2048 bytes before it returns, so later edits of the record do not change
    // a request already sent. User name and password go out as the record holds them, not as typed
    // since.
    m_apply.write(m_lDeviceID, m_nChannel, ApplyType, m_pConfig, Length);
    FancyMessageBox::showMessage(tr("Connecting..."));
    emit showLoading();
}

void CNetDDNSConfig::onUpdateConfigByType(long lDeviceID, int nChannel, int nConfigType, char *pConfig, int nResult)
{
    // Only the answers of this page's own requests.
    if (lDeviceID != m_lDeviceID || nChannel != m_nChannel)
        return;
    if (nConfigType == ApplyType) {
        // Gives back the copy lent to the oldest apply still outstanding.
        m_apply.answered();
        emit hideLoading();
        FancyMessageBox::showMessage(applyMessage(nResult));
        // A name already in use puts the previous domain back: after "cam01", a refused "cam02"
        // returns the field to "cam01", and the next line keeps "cam01". Any other outcome,
        // failures included, makes the domain in the field the one to return to.
        if (nResult == -907)
            ui->lineEditDomain->setText(m_lastAppliedDomain);
        m_lastAppliedDomain = ui->lineEditDomain->text();
        if (CDeviceConfigWidget *window = CDeviceConfigWidget::instance())
            window->onGetDeviceConfig(StatusType, m_pConfig + Status, StatusLength);
        return;
    }
    if (nConfigType != StatusType)
        return;
    // Without a usable answer the earlier status bytes stay, and the label below is drawn from
    // them.
    if (pConfig && nResult > 0)
        std::memcpy(m_pConfig + Status, pConfig, StatusLength);
    const ConfigRecord r = record();
    // Both values go into one arg() call, so a percent sign followed by a digit in the device's
    // text is not taken for a placeholder.
    if (r.int32(Connected) != 0)
        ui->labelDDNSStatusText->setText(
            QStringLiteral("%1(%2)").arg(tr("Connected"), DeviceText::read(r, StatusText, StatusTextWidth)));
    else
        ui->labelDDNSStatusText->setText(tr("DisConnected"));
}
