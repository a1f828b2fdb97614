/*
 * Asks the device, through CGlobalLogic, to import or export a white or black list, and reports
 * the outcome when the answer signal arrives. The button slots only pick a list number and a path
 * field for browse, importList, exportList and exportModel. Both request methods store the device
 * and operation they asked for, and onUpdateBlackWhiteImportExportConfig accepts an answer only if
 * it matches them. exportModel is a plain local file copy and involves no device.
 */
#include "CLPRBlackWhiteListImportOrExportWidget.h"

#include "AppPaths.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "LprRecords.h"
#include "PlateListFile.h"
#include "ui_CLPRBlackWhiteListImportOrExportWidget.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// An operation number is the list number times this value plus the position of the operation: list
// 0 imports with 4 and exports with 5, list 1 with 10 and 11.
constexpr int OperationsPerList = 6;
constexpr int ImportOperation = 4;
constexpr int ExportOperation = 5;
// Lines of skipped entries named in the answer toast; the rest are counted.
constexpr int NamedSkips = 3;

// The order is fixed, since answerText uses the remainder of the operation number as the index:
// entry 4 must be the import and entry 5 the export. The macro only marks the texts for
// translation; tr looks them up at the time of use.
const char *const OperationTexts[OperationsPerList] = {
    QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Add"),
    QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Delete"),
    QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Update"),
    QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Seek"),
    QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Import "),
    QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Export ")};
// Indexed by list number, both in browse and in answerText.
const char *const ListTexts[2] = {QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "White List"),
                                  QT_TRANSLATE_NOOP("CLPRBlackWhiteListImportOrExportWidget", "Black List")};

QString fileName(int list)
{
    return list == PlateListFile::Black ? QStringLiteral("BlackList.csv") : QStringLiteral("WhiteList.csv");
}

// Returns a reference to a single function object that lives as long as the program. setChooser
// assigns through it, so a replacement applies to every instance of the widget at once.
CLPRBlackWhiteListImportOrExportWidget::Chooser &chooser()
{
    static CLPRBlackWhiteListImportOrExportWidget::Chooser c = [](QWidget *parent, bool folder, const QString &filter,
                                                                  const QString &start) {
        // A folder dialog has no use for the filter, so only the file dialog receives it.
        return folder ? QFileDialog::getExistingDirectory(
                            parent, CLPRBlackWhiteListImportOrExportWidget::tr("Open Directory"), start,
                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks)
                      : QFileDialog::getOpenFileName(parent, CLPRBlackWhiteListImportOrExportWidget::tr("Open File"),
                                                     start, filter);
    };
    return c;
}

} // namespace

void CLPRBlackWhiteListImportOrExportWidget::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

CLPRBlackWhiteListImportOrExportWidget::CLPRBlackWhiteListImportOrExportWidget(QWidget *parent)
    : QWidget(parent), m_ui(new Ui::CLPRBlackWhiteListImportOrExportWidget)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPRBlackWhiteListImportOrExportWidget"));
    using W = CLPRBlackWhiteListImportOrExportWidget;
    Ui::CLPRBlackWhiteListImportOrExportWidget *f = m_ui;
    connect(f->toolButtonImportBrowseWhite, &QToolButton::clicked, this, &W::onBtnImportBrowseWhite);
    connect(f->toolButtonExportBrowseWhite, &QToolButton::clicked, this, &W::onBtnExportBrowseWhite);
    connect(f->toolButtonImportBrowseBlack, &QToolButton::clicked, this, &W::onBtnImportBrowseBlack);
    connect(f->toolButtonExportBrowseBlack, &QToolButton::clicked, this, &W::onBtnExportBrowseBlack);
    connect(f->toolButtonImportWhite, &QToolButton::clicked, this, &W::onBtnImportWhite);
    connect(f->toolButtonExportWhite, &QToolButton::clicked, this, &W::onBtnExportWhite);
    connect(f->toolButtonImportBlack, &QToolButton::clicked, this, &W::onBtnImportBlack);
    connect(f->toolButtonExportBlack, &QToolButton::clicked, this, &W::onBtnExportBlack);
    connect(f->toolButtonExportModelWhite, &QToolButton::clicked, this, &W::onBtnExportModelWhite);
    connect(f->toolButtonExportModelBlack, &QToolButton::clicked, this, &W::onBtnExportModelBlack);
    connect(f->toolButtonApply, &QToolButton::clicked, this, &W::onBtnApply);
    // The signal comes from a shared object and also carries answers to requests made elsewhere,
    // so the slot has to sort out its own.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig,
            this, &W::onUpdateBlackWhiteImportExportConfig);
    f->toolButtonApply->hide();
    // The path fields cannot be typed into; they change through the browse buttons, and the import
    // and export methods read their text from there.
    for (QLineEdit *e : {f->lineEditImportPathWhite, f->lineEditExportPathWhite, f->lineEditImportPathBlack,
                         f->lineEditExportPathBlack})
        e->setEnabled(false);
}

CLPRBlackWhiteListImportOrExportWidget::~CLPRBlackWhiteListImportOrExportWidget()
{
    delete m_ui;
}

void CLPRBlackWhiteListImportOrExportWidget::setDeviceChannel(long device, int channel)
{
    // A request already on its way is not affected, because its device is remembered separately in
    // m_askedDevice.
    m_device = device;
    m_channel = channel;
}

void CLPRBlackWhiteListImportOrExportWidget::browse(QLineEdit *edit, bool folder, int list)
{
    // A folder dialog opens at the folder chosen before, a file dialog gets an empty start. The
    // filter is the translated list name followed by the pattern, for example "White List(*.csv)".
    const QString chosen =
        chooser()(this, folder, tr(ListTexts[list]) + QStringLiteral("(*.csv)"), folder ? edit->text() : QString());
    // A cancelled dialog returns an empty path, and the earlier choice is then kept.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportBrowseWhite()
{
    browse(m_ui->lineEditImportPathWhite, false, PlateListFile::White);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportBrowseWhite()
{
    browse(m_ui->lineEditExportPathWhite, true, PlateListFile::White);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportBrowseBlack()
{
    browse(m_ui->lineEditImportPathBlack, false, PlateListFile::Black);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportBrowseBlack()
{
    browse(m_ui->lineEditExportPathBlack, true, PlateListFile::Black);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportWhite()
{
    importList(PlateListFile::White);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportWhite()
{
    exportList(PlateListFile::White);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportBlack()
{
    importList(PlateListFile::Black);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportBlack()
{
    exportList(PlateListFile::Black);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportModelWhite()
{
    exportModel(PlateListFile::White);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportModelBlack()
{
    exportModel(PlateListFile::Black);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnApply() {}

void CLPRBlackWhiteListImportOrExportWidget::importList(int list)
{
    const QString path =
        (list == PlateListFile::White ? m_ui->lineEditImportPathWhite : m_ui->lineEditImportPathBlack)->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a file."));
        return;
    }
    // The file is checked here as the library will read it, so the user
    // learns which entries the camera will not get.
    QFile file(path);
    // The number is needed before the file is opened, because a failure found locally is worded by
    // answerText just like a failure reported by the device.
    const int operation = list * OperationsPerList + ImportOperation;
    // The size limit is tested before readAll, so an oversized file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > PlateListFile::MaxFileBytes) {
        FancyMessageBox::showMessage(answerText(operation, 0));
        return;
    }
    const PlateListFile::Parsed parsed = PlateListFile::parse(file.readAll(), list);
    // The list is rebuilt before the check for good entries, so skipped() can explain a refused
    // file as well as an accepted one.
    m_skipped.clear();
    for (const PlateListFile::Rejected &r : parsed.rejected)
        m_skipped << tr("line %1: %2").arg(r.line).arg(r.reason);
    // A file without one good entry would empty the camera's list.
    if (parsed.entries.isEmpty()) {
        FancyMessageBox::showMessage(answerText(operation, 0));
        return;
    }
    // What goes out is the path of the chosen file, not the parsed entries; parsing serves the
    // check and the report of skipped lines. The encoded path is a temporary that exists only
    // until this statement ends. A return value of 0 or less leaves m_pending false, and then no
    // answer is waited for.
    m_pending = CGlobalLogic::Instance()->getDeviceConfigByFunction(
                    m_device, m_channel, LPRBlackWhiteImportExportConfig, nullptr, 0, operation,
                    QFileInfo(path).absoluteFilePath().toLocal8Bit().constData()) > 0;
    // There is room for one request only: a later import or export overwrites these fields, and
    // the answer to the earlier one is ignored unless device and operation are the same.
    m_askedDevice = m_device;
    m_askedOperation = operation;
}

void CLPRBlackWhiteListImportOrExportWidget::exportList(int list)
{
    const QString folder =
        (list == PlateListFile::White ? m_ui->lineEditExportPathWhite : m_ui->lineEditExportPathBlack)->text();
    if (folder.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a path."));
        return;
    }
    const QString target = folder + QLatin1Char('/') + fileName(list);
    // The value 0 stands for the first button, "Yes". Any other reply returns before a field is
    // changed, so a request still waiting for its answer is not disturbed.
    if (QFileInfo::exists(target) &&
        CMessageBox::question(this, tr("Prompt"), tr("%1 already exists. Replace it?").arg(target), tr("Yes"),
                              tr("No")) != 0)
        return;
    const int operation = list * OperationsPerList + ExportOperation;
    // Without this, the answer to an export would repeat the entries skipped by an earlier import.
    m_skipped.clear();
    m_pending = CGlobalLogic::Instance()->getDeviceConfigByFunction(m_device, m_channel,
                                                                    LPRBlackWhiteImportExportConfig, nullptr, 0,
                                                                    operation, target.toLocal8Bit().constData()) > 0;
    m_askedDevice = m_device;
    m_askedOperation = operation;
}

void CLPRBlackWhiteListImportOrExportWidget::exportModel(int list)
{
    // The template shares its folder field and its file name with the real export. If that folder
    // already holds the exported list, the copy fails and the list survives.
    const QString folder =
        (list == PlateListFile::White ? m_ui->lineEditExportPathWhite : m_ui->lineEditExportPathBlack)->text();
    if (folder.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a path."));
        return;
    }
    // QFile::copy never replaces an existing file.
    const bool ok = QFile::copy(AppPaths::inAppDir(QStringLiteral("PlateModel/") + fileName(list)),
                                folder + QLatin1Char('/') + fileName(list));
    FancyMessageBox::showMessage(ok ? tr("Export model success.") : tr("Export model failed."));
}

QString CLPRBlackWhiteListImportOrExportWidget::answerText(int operation, int result)
{
    // Numbers outside 0 to 11 have no entry in the text tables and get the bare outcome. Within
    // the range, 10 splits into 10 % 6 = 4, the import, and 10 / 6 = 1, the black list.
    if (operation < 0 || operation >= 2 * OperationsPerList)
        return result > 0 ? tr("Success") : tr("Failed");
    return tr(OperationTexts[operation % OperationsPerList]) + tr(ListTexts[operation / OperationsPerList]) +
           (result > 0 ? tr("Success") : tr("Failed"));
}

void CLPRBlackWhiteListImportOrExportWidget::onUpdateBlackWhiteImportExportConfig(long device, int operation, int code,
                                                                                  int result)
{
    // Only the answer to this page's own request: a seek of another page or
    // another camera's answer is not this page's outcome.
    if (!m_pending || code != LPRBlackWhiteImportExportConfig || device != m_askedDevice ||
        operation != m_askedOperation)
        return;
    // Cleared first, so a repeated signal for the same request shows no second message.
    m_pending = false;
    QString text = answerText(operation, result);
    // Skipped entries are mentioned only after a success. With five of them, the text gives the
    // count 5, names the first three and ends in "; ...".
    if (result > 0 && !m_skipped.isEmpty()) {
        const QStringList named = m_skipped.mid(0, NamedSkips);
        text += QLatin1Char(' ') + tr("(%n entries skipped: %1)", nullptr, int(m_skipped.size()))
                                       .arg(named.join(QStringLiteral("; ")) +
                                            (m_skipped.size() > NamedSkips ? QStringLiteral("; ...") : QString()));
    }
    FancyMessageBox::showMessage(text);
}
