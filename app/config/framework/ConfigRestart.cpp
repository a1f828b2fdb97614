/*
 * Builds the restart question for a device and acts on the answer. ask shows the text that
 * question composes and passes the same device id to the reboot call, so the device named is the
 * one restarted.
 */
#include "ConfigRestart.h"

#include "CConfigTarget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "FixedText.h"

#include <QApplication>
#include <QCoreApplication>

namespace ConfigRestart {

QString question(long device, const QString &done, const QString &separator)
{
    bool known = false;
    const Halvo_DeviceInfo info = CConfigTarget::deviceRecord(device, &known);
    // An unknown device and one with an empty name both fall back to the id, for example "[ID 7]
    // ".
    QString name = known ? FixedText::read(info.Name) : QString();
    if (name.isEmpty())
        name = QStringLiteral("ID %1").arg(device);
    return done + separator + QStringLiteral("[%1] ").arg(name) +
           QCoreApplication::translate("CDeviceConfigWidget", "Whether to restart immediately?");
}

bool ask(long device, const QString &done, const QString &separator)
{
    const QString prompt = QCoreApplication::translate("CDeviceConfigWidget", "Prompt");
    // Any result other than 0 leaves before the reboot.
    if (CMessageBox::question(QApplication::activeWindow(), prompt, question(device, done, separator),
                              QCoreApplication::translate("CDeviceConfigWidget", "Yes"),
                              QCoreApplication::translate("CDeviceConfigWidget", "No"), QString(), 0, -1) != 0)
        return false;
    CGlobalLogic::Instance()->rebootDevice(device);
    return true;
}

} // namespace ConfigRestart
