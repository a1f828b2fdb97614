#pragma once

#include "HalvoClient.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <memory>

// The database of one per-user store: one SQLite file, tables created at
// every open, values always bound. A QtSql connection may be used only on
// the thread that opened it, so each thread that runs statements gets its
// own connection: the store's name for the thread that constructed the store,
// the name with a suffix for the others. A thread's connection is closed on
// that thread when it finishes; the rest close with the store.
//
// Thread-safe; statements run on the calling thread.
class CStoreDatabase
{
public:
    // Opens name's connection to path on the calling thread and runs the
    // CREATE statements. A failed open is reported once to the client as
    // event (7, 0) with the driver's error text, and, when logPattern is
    // given, as an error-log line with the text in place of %1; the store
    // then stays unusable and every statement fails.
    CStoreDatabase(const QString &name, const QString &path, const QStringList &createStatements,
                   const QString &logPattern = QString());
    ~CStoreDatabase();

    CStoreDatabase(const CStoreDatabase &) = delete;
    CStoreDatabase &operator=(const CStoreDatabase &) = delete;

    const QString &name() const;
    const QString &path() const;
    bool isOpen() const;
    QString openError() const;
    // Whether CREATE statement index succeeded at the first open, that is
    // whether that open created its table.
    bool created(int index) const;

    // The calling thread's connection, opened (tables created) on first use;
    // an invalid connection when the store could not be opened.
    QSqlDatabase connection();

    bool exec(const QString &sql, const QVariantList &values = {});
    // All rows, columns in table order; ok tells whether the statement ran.
    QList<QVariantList> select(const QString &sql, const QVariantList &values = {}, bool *ok = nullptr);
    // The highest column-0 value among the selected rows; 0 when none.
    int selectHighestId(const QString &sql, const QVariantList &values);

    // Text fields to and from columns. Local 8-bit fields (names) and Latin-1
    // fields (addresses, serials, MACs); reads cut to the field, terminated.
    static QVariant localText(const char *field, size_t size);
    static QVariant latin1Text(const char *field, size_t size);
    static void readText(const QVariant &column, char *field, size_t size);
    static void readLatin1(const QVariant &column, char *field, size_t size);

    // Passwords are stored only as hex cipher text. Reads decipher at most
    // the first 64 hex digits; a text that does not decipher leaves the field
    // as it was.
    //
    // Those 64 digits are 32 cipher bytes, and the cipher always adds at least
    // one zero byte: a password of more than 31 bytes would come back cut
    // after the next load, so the callers refuse it before it is stored.
    static constexpr size_t kMaxPasswordBytes = HALVO_USER_PASSWORD_MAX_BYTES;
    static bool passwordKeptWhole(const char *password);
    static QVariant devicePasswordColumn(const char *password);
    static void readDevicePassword(const QVariant &column, char *field, size_t size);
    static QVariant userPasswordColumn(const char *password);
    static void readUserPassword(const QVariant &column, char *field, size_t size);

    // Data root + "/data/users", created when missing.
    static QString usersFolder();
    // folder + "/" + fileName.
    static QString filePath(const QString &folder, const QString &fileName);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
