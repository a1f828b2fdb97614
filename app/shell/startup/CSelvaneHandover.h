#pragma once

#include <QString>
#include <QStringList>

// What the recording-plan page and Selvane share: the password hand-over and
// the question whether Selvane runs. The password never travels on a command
// line: the starter writes it into a private file (mode 0600) in the data root
// and names the file with an option; Selvane reads it once and removes it.
class CSelvaneHandover
{
public:
    static constexpr const char *AppName = "Selvane";
    static constexpr const char *PasswordFileOption = "--password-file";

    // Writes password into a new private file in the data root and returns the
    // file's name (without folder); empty when the file cannot be written.
    static QString writePassword(const QString &password);

    // The arguments a starter passes: the user name first, then the option
    // naming the hand-over file when there is one.
    static QStringList arguments(const QString &userName, const QString &passwordFile);
    // The hand-over file named in arguments (empty when none).
    static QString passwordFileArgument(const QStringList &arguments);

    // Reads the named hand-over file once and removes it. False (password
    // untouched) for a name that is not a hand-over file of the data root, a
    // link, a file of another user or one others may read; such a file is
    // removed too, since its content can no longer be trusted to be private.
    static bool takePassword(const QString &fileName, QString &password);

    // True only while Selvane's instance lock is held by a live process, so a
    // Selvane that died is never reported running.
    static bool isRunning();
};
