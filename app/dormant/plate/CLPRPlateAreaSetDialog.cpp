/*
 * Edits the plate-area part of a camera's detection record. Showing the dialog reads the whole
 * record into m_device; a good answer copies the part at PlateAreaOffset into m_area and from
 * there into the form and the picture. OK runs the same path backwards: the form is collected into
 * m_area, laid over the same bytes of m_device, and the whole record is written. A write is
 * refused until a read has succeeded, and the dialog closes only when the write is answered with
 * success or the user cancels.
 */
#include "CLPRPlateAreaSetDialog.h"

#include "CLprFunctionExchange.h"
#include "FancyMessageBox.h"
#include "PlatePrefixTable.h"
#include "ui_CLPRPlateAreaSetDialog.h"

#include <QIntValidator>

#include <cstring>

namespace {

// collect() enforces both limits. The validators of the two fields know only the upper one, so a
// smaller number can be typed but is refused on OK.
constexpr int MinPlateWidth = 50;
constexpr int MaxPlateWidth = 250;

// In these four lists the position of a text becomes its item number and so its bit in the mask:
// inserting or reordering entries changes what is sent. The texts are also the translation keys.
const char *const PlateTypes[] = {"Plate Unknown", "Plate Blue",   "Plate Black",       "Plate Yellow",
                                  "Plate Yellow2", "Plate Police", "Plate Army Police", "Plate Individuality",
                                  "Plate Army",    "Plate Army2"};
const char *const Brands[] = {"Unknown", "Toyota",    "Volkswagen", "Honda",   "Peugeot", "Hyundai",
                              "Buick",   "Audi",      "Kia",        "Jeep",    "Tord",    "Benz",
                              "BMW",     "Mazda",     "Suzuki",     "Citroen", "Nissan",  "Mitsubishi",
                              "Lexus",   "Chevrolet", "Volvo",      "Fiat",    "BYD",     "Chery"};
const char *const Sizes[] = {"Car", "Minibus"};
const char *const Colours[] = {"Bule", "Yellow", "White", "Black", "Other"};

// N comes from the array itself, so a text added to a list needs no count changed. Items start
// unchecked; checkByMask sets them after a read.
template <size_t N> void fill(CCheckCombox *combo, const char *const (&texts)[N])
{
    for (size_t n = 0; n < N; ++n)
        combo->addCheckItem(CLPRPlateAreaSetDialog::tr(texts[n]), false, int(n), 0);
}

int itemIndex(const QComboBox *combo, int item)
{
    // The number is what stands before the first colon of the item data: "3:1" gives 3, and data
    // without a colon is taken whole. Text that is no number gives 0.
    return combo->itemData(item).toString().section(QLatin1Char(':'), 0, 0).toInt();
}

} // namespace

CLPRPlateAreaSetDialog::CLPRPlateAreaSetDialog(QWidget *parent)
    : CBoxDialog(parent), m_ui(new Ui::CLPRPlateAreaSetDialog),
      m_exchange(new CLprFunctionExchange(LPRAreaSetConfig, this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("CLPRPlateAreaSetDialog"));
    resize(940, 500);
    setMinimumSize(750, 500);
    setMaximumSize(940, 550);
    setWindowTitle(tr("Plate Area and Config"));

    const PlatePrefixTable &table = PlatePrefixTable::instance();
    for (int p = 0; p < PlatePrefixTable::ProvinceRows; ++p) {
        const PlatePrefixTable::Row &row = table.row(p);
        m_ui->comboBoxProvinceName->addItem(QStringLiteral("%1_%2").arg(row.fullName, row.abbreviation), p);
    }
    // The first addItem already made entry 0 current, before the slots were connected. Going back
    // to -1 makes the later setCurrentIndex(0) a real change, which fills the city list and the
    // prefix label; without it both would stay unfilled.
    m_ui->comboBoxProvinceName->setCurrentIndex(-1);
    connect(m_ui->comboBoxProvinceName, &QComboBox::currentIndexChanged, this,
            &CLPRPlateAreaSetDialog::onCurrentProvinecNameChanged);
    connect(m_ui->comboBoxCityName, &QComboBox::currentIndexChanged, this,
            &CLPRPlateAreaSetDialog::onCurrentCityNameChanged);
    m_ui->comboBoxProvinceName->setCurrentIndex(0);

    fill(m_ui->comboBoxPlateType, PlateTypes);
    fill(m_ui->comboBoxVehicleBrondType, Brands);
    fill(m_ui->comboBoxVehicleSizeType, Sizes);
    fill(m_ui->comboBoxVehicleColorType, Colours);
    for (QLineEdit *edit : {m_ui->lineEditMaxWidth, m_ui->lineEditMinWidth})
        edit->setValidator(new QIntValidator(0, MaxPlateWidth, edit));
    // Defaults until a read succeeds. They are set before textChanged is connected, so the picture
    // is not told of them.
    m_ui->lineEditMaxWidth->setText(QStringLiteral("160"));
    m_ui->lineEditMinWidth->setText(QStringLiteral("100"));
    m_ui->checkBoxEnable->hide();
    m_ui->labellabelPlateColor->hide();
    m_ui->comboBoxPlateColorType->hide();
    m_ui->toolButtonApply->hide();

    connect(m_ui->toolButtonOK, &QToolButton::clicked, this, &CLPRPlateAreaSetDialog::onOK);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CLPRPlateAreaSetDialog::onCancel);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLPRPlateAreaSetDialog::onApply);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CLPRPlateAreaSetDialog::onStateChanged);
    connect(m_exchange, &CLprFunctionExchange::readAnswered, this, &CLPRPlateAreaSetDialog::onReadAnswered);
    connect(m_exchange, &CLprFunctionExchange::writeAnswered, this, &CLPRPlateAreaSetDialog::onWriteAnswered);
    connect(m_ui->lineEditMinWidth, &QLineEdit::textChanged, this, &CLPRPlateAreaSetDialog::onMinPlateCodeWidthChanged);
    connect(m_ui->lineEditMaxWidth, &QLineEdit::textChanged, this, &CLPRPlateAreaSetDialog::onMaxPlateCodeWidthChanged);
    connect(this, &CLPRPlateAreaSetDialog::setMaxOrMinPlateSize, m_ui->labelPicture,
            &CLabelPlateArea::onSetMaxOrMinPlateSize);
}

CLPRPlateAreaSetDialog::~CLPRPlateAreaSetDialog()
{
    delete m_ui;
}

void CLPRPlateAreaSetDialog::setDeviceChannel(long device, int channel)
{
    // Must come before the dialog is shown, because showEvent starts the read at once.
    m_exchange->setDeviceChannel(device, channel);
}

bool CLPRPlateAreaSetDialog::setPlateAreaConfig(const LprPlateAreaRecord *record, const QString &picturePath)
{
    // A null record keeps the present area and only the picture path changes. The picture itself
    // gets the path later, when a read has been answered.
    if (record)
        m_area = *record;
    m_picturePath = picturePath;
    return true;
}

bool CLPRPlateAreaSetDialog::getPlateAreaConfig(LprPlateAreaRecord *record) const
{
    if (record)
        *record = m_area;
    return true;
}

void CLPRPlateAreaSetDialog::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    // The record is lent to the library until the answer: no second read
    // over it while one is outstanding.
    if (!m_exchange->readPending())
        m_exchange->read(m_device.data(), int(m_device.size()));
}

void CLPRPlateAreaSetDialog::onReadAnswered(int result)
{
    if (result <= 0) {
        FancyMessageBox::showMessage(tr("Get Area Set Config Failed"));
        return;
    }
    FancyMessageBox::showMessage(tr("Get Area Set Config Success"));
    // From here on m_device holds a complete record, which is what onApply needs before it may
    // write.
    m_readOk = true;
    // Copied bytewise because the area lies at an offset in a plain char array. The struct's
    // layout must match the record's exactly, since onApply copies it back the same way.
    std::memcpy(&m_area, m_device.data() + PlateAreaOffset, sizeof m_area);
    onUpdateConfig();
    // The line runs across the whole area at the height it was read at.
    m_area.lineX1 = m_area.areaLeft;
    // With a left edge of 100 and a width of 300 the line runs from 100 to 400.
    m_area.lineX2 = m_area.areaLeft + m_area.areaWidth;
    m_area.lineY1 = m_area.lineY2;
    m_ui->labelPicture->setPlateAreaConfig(&m_area, m_picturePath);
}

void CLPRPlateAreaSetDialog::onUpdateConfig()
{
    m_ui->lineEditMinWidth->setText(QString::number(m_area.minPlateWidth));
    m_ui->lineEditMaxWidth->setText(QString::number(m_area.maxPlateWidth));
    // Province before city: a changed province refills the city list, and the city has to be
    // looked up in the new list. In the other order the refill would discard the city just chosen.
    selectByData(m_ui->comboBoxProvinceName, m_area.province);
    selectByData(m_ui->comboBoxCityName, m_area.cityLetter);
    checkByMask(m_ui->comboBoxPlateType, m_area.plateTypeMask);
    checkByMask(m_ui->comboBoxVehicleBrondType, m_area.vehicleBrandMask);
    checkByMask(m_ui->comboBoxVehicleSizeType, m_area.vehicleSizeMask);
    checkByMask(m_ui->comboBoxVehicleColorType, m_area.vehicleColorMask);
}

void CLPRPlateAreaSetDialog::selectByData(QWidget *widget, int data)
{
    // Nothing checks the cast, so callers must pass a combo box. A value that no item carries
    // leaves the choice as it is.
    auto *combo = static_cast<QComboBox *>(widget);
    const int item = combo->findData(data);
    if (item >= 0)
        combo->setCurrentIndex(item);
}

void CLPRPlateAreaSetDialog::checkByMask(CCheckCombox *combo, int mask)
{
    for (int i = 0; i < combo->count(); ++i) {
        const int n = itemIndex(combo, i);
        // Items are cleared as well as checked: mask 5 checks items 0 and 2 and clears the others.
        // The remainder keeps the shift below 32, beyond which it would be undefined.
        combo->setItemChecked(i, (mask >> (n % 32)) & 1);
    }
}

int CLPRPlateAreaSetDialog::checkedMask(const CCheckCombox *combo)
{
    // Unsigned, so that bit 31 can be set without overflowing an int. Checked items 0 and 2 give 1
    // + 4 = 5, the inverse of checkByMask.
    uint32_t mask = 0;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->isItemChecked(i))
            mask |= 1u << (itemIndex(combo, i) % 32);
    return int(mask);
}

void CLPRPlateAreaSetDialog::onCurrentProvinecNameChanged(int index)
{
    const int province = m_ui->comboBoxProvinceName->itemData(index).toInt();
    // The index needs its own test: without a choice the item data converts to 0, which would pass
    // as the first province.
    if (index < 0 || province < 0 || province >= PlatePrefixTable::ProvinceRows)
        return;
    QComboBox *cities = m_ui->comboBoxCityName;
    // Clearing reports index -1, which onCurrentCityNameChanged ignores. The first city added then
    // becomes current and brings the prefix label up to date.
    cities->clear();
    for (const PlatePrefixTable::Region &r : PlatePrefixTable::instance().row(province).regions)
        cities->addItem(QStringLiteral("%1_%2").arg(r.name, QChar::fromLatin1(r.letter)), r.letterPosition);
}

void CLPRPlateAreaSetDialog::onCurrentCityNameChanged(int index)
{
    const int item = m_ui->comboBoxProvinceName->currentIndex();
    if (item < 0 || index < 0)
        return;
    const PlatePrefixTable::Row &row =
        PlatePrefixTable::instance().row(m_ui->comboBoxProvinceName->itemData(item).toInt());
    // The city's index is used directly in the row's regions, which works because the list was
    // filled from them in the same order.
    if (index >= row.regions.size())
        return;
    m_ui->labellabelLicensePlatePrefixShow->setText(row.abbreviation + QChar::fromLatin1(row.regions.at(index).letter));
}

bool CLPRPlateAreaSetDialog::collect()
{
    const int largest = m_ui->lineEditMaxWidth->text().toInt();
    const int smallest = m_ui->lineEditMinWidth->text().toInt();
    // Checked before m_area is touched, so a refused form changes nothing. 100 and 160 pass, two
    // equal widths do not, and an empty field counts as 0 and fails.
    if (largest < MinPlateWidth || largest > MaxPlateWidth || smallest < MinPlateWidth || smallest > MaxPlateWidth ||
        smallest >= largest) {
        FancyMessageBox::showMessage(tr("MaxWidth or MinWidth error."));
        return false;
    }
    m_area.maxPlateWidth = largest;
    m_area.minPlateWidth = smallest;
    // A combo without a choice is collected as 0.
    const auto current = [](const QComboBox *c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); };
    m_area.province = current(m_ui->comboBoxProvinceName);
    m_area.cityLetter = current(m_ui->comboBoxCityName);
    m_area.plateTypeMask = int8_t(checkedMask(m_ui->comboBoxPlateType) & 0xff);
    // Not cut to a byte like its neighbours: the 24 brands use bits 0 to 23.
    m_area.vehicleBrandMask = checkedMask(m_ui->comboBoxVehicleBrondType);
    m_area.vehicleSizeMask = int8_t(checkedMask(m_ui->comboBoxVehicleSizeType) & 0xff);
    m_area.vehicleColorMask = int8_t(checkedMask(m_ui->comboBoxVehicleColorType) & 0xff);
    // The picture comes last, so what it puts into the record is what gets written.
    m_ui->labelPicture->getPlateAreaConfig(&m_area);
    return true;
}

void CLPRPlateAreaSetDialog::onApply()
{
    // Before a good read the rest of the detection record is unknown: a
    // write would overwrite the camera's detection settings with zeros.
    if (m_exchange->writePending())
        return;
    // A pending write returns silently above because its own answer will report the result. Here
    // no write is started, so the user has to be told now.
    if (!m_readOk || m_exchange->readPending()) {
        FancyMessageBox::showMessage(tr("Set Area Set Config Failed"));
        return;
    }
    if (!collect())
        return;
    std::memcpy(m_device.data() + PlateAreaOffset, &m_area, sizeof m_area);
    // False means the write did not start and no answer will follow; otherwise onWriteAnswered
    // reports the outcome.
    if (!m_exchange->write(m_device.data(), int(m_device.size())))
        FancyMessageBox::showMessage(tr("Set Area Set Config Failed"));
}

void CLPRPlateAreaSetDialog::onOK()
{
    // OK does not close the dialog itself. onWriteAnswered does that on success, so after a
    // failure the entries are still there to try again.
    onApply();
}

void CLPRPlateAreaSetDialog::onWriteAnswered(int result)
{
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Set Area Set Config Success"));
        accept();
    } else {
        FancyMessageBox::showMessage(tr("Set Area Set Config Failed"));
    }
}

void CLPRPlateAreaSetDialog::onCancel()
{
    reject();
}

void CLPRPlateAreaSetDialog::onStateChanged(int state)
{
    // A partly checked box counts as on too.
    const bool on = state > 0;
    // The list type is spelled out because the pointers have different widget types, from which
    // none could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui->comboBoxCityName, m_ui->comboBoxPlateType, m_ui->comboBoxProvinceName, m_ui->lineEditMaxWidth,
             m_ui->lineEditMinWidth, m_ui->labelPicture, m_ui->labellabelLicensePlatePrefixShow})
        w->setEnabled(on);
}

void CLPRPlateAreaSetDialog::onMaxPlateCodeWidthChanged(const QString &text)
{
    // Sent on every edit without a range check: typing 160 sends 1, 16 and 160. The maximum goes
    // first here and in the slot for the minimum.
    emit setMaxOrMinPlateSize(text.toInt(), m_ui->lineEditMinWidth->text().toInt());
}

void CLPRPlateAreaSetDialog::onMinPlateCodeWidthChanged(const QString &text)
{
    emit setMaxOrMinPlateSize(m_ui->lineEditMaxWidth->text().toInt(), text.toInt());
}
