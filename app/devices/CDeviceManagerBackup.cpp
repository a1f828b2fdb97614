// Backup and import of the device list on the device manager page.
#include "CDeviceManagerWidget.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "DeviceListImport.h"

void CDeviceManagerWidget::onBackupDevice()
{
    const QDateTime now = hooks().now ? hooks().now() : QDateTime::currentDateTime();
    const QString path =
        saveFileName(QStringLiteral("Backup File"), defaultBackupName(now), QStringLiteral("XML Files (*.xml)"));
    if (path.isEmpty())
        return;
    if (CGlobalData::Instance()->exportDevices(path))
        toast(tr("Successfully exported device congfig file!"));
    else
        toast(tr("Failure exported device congfig file!"));
}

void CDeviceManagerWidget::onImportDevice()
{
    const QString path = openFileName(QStringLiteral("Select XML File"), tr("XML File") + QStringLiteral("(*.xml)"));
    if (path.isEmpty())
        return;
    const DeviceListImport::Result list = DeviceListImport::read(path);
    if (!list.isDeviceList) {
        toast(tr("The file is not a device config file!"));
        return;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    int added = 0;
    for (const ImportedDevice &d : list.devices) {
        // A device filed under a group this client does not have would be
        // in no tree at all; it goes into the default group instead.
        Halvo_DeviceGroupInfo known{};
        const int group = d.group == 0 || facade->getGroupInfo(d.group, &known) >= 1 ? d.group : 0;
        const int result = facade->addDevice(group, d.loginType, d.address, d.port, d.idText, d.user, d.password,
                                             d.name, d.vendor, d.channels, d.deviceType, 1);
        if (result == -100) {
            toast(tr("Import failed!"));
            return;
        }
        if (result > 0)
            ++added;
    }
    // An import that added nothing is no success, and entries that failed
    // the checks are never passed over in silence.
    if (added == 0 && list.rejected == 0)
        toast(tr("No device was imported: every device of the file is already in the device list!"));
    else if (added == 0)
        toast(tr("No device was imported: %1 invalid entries were skipped!").arg(list.rejected));
    else if (list.rejected > 0)
        toast(tr("Imported %1 devices; %2 invalid entries were skipped!").arg(added).arg(list.rejected));
    else
        toast(tr("Successfully imported device config file!"));
}
