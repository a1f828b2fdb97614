#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CLprFunctionExchange;
class QLineEdit;
namespace Ui {
class CLPRBlackWhiteListImportOrExportWidget;
}

// "Import and Export": moves the camera's white and black lists to and from
// list files on this machine, and saves the application's list templates.
// A file to import is checked entry by entry before it is offered to the
// camera; the entries that cannot be kept are reported with their lines.
class CLPRBlackWhiteListImportOrExportWidget : public QWidget
{
    Q_OBJECT
public:
    // The file dialogs, replaceable by tests: (folder wanted, start) -> the
    // chosen path, empty when cancelled.
    using Chooser = std::function<QString(QWidget *parent, bool folder, const QString &filter, const QString &start)>;
    static void setChooser(Chooser chooser);

    explicit CLPRBlackWhiteListImportOrExportWidget(QWidget *parent = nullptr);
    ~CLPRBlackWhiteListImportOrExportWidget() override;

    void setDeviceChannel(long device, int channel);
    Ui::CLPRBlackWhiteListImportOrExportWidget *form() const { return m_ui; }
    // What the last import check found wrong, one line per skipped entry.
    const QStringList &skipped() const { return m_skipped; }
    // The answer text of an operation value and result.
    static QString answerText(int operation, int result);

public slots:
    void onBtnImportBrowseWhite();
    void onBtnExportBrowseWhite();
    void onBtnImportBrowseBlack();
    void onBtnExportBrowseBlack();
    void onBtnImportWhite();
    void onBtnExportWhite();
    void onBtnImportBlack();
    void onBtnExportBlack();
    void onBtnExportModelWhite();
    void onBtnExportModelBlack();
    void onBtnApply();
    void onUpdateBlackWhiteImportExportConfig(long device, int operation, int code, int result);

private:
    void browse(QLineEdit *edit, bool folder, int list);
    void importList(int list);
    void exportList(int list);
    void exportModel(int list);

    Ui::CLPRBlackWhiteListImportOrExportWidget *m_ui;
    CLprFunctionExchange *m_exchange;
    QStringList m_skipped;
    long m_device = 0;
    int m_channel = 0;
    // Where the answer of the outstanding request may come from.
    bool m_pending = false;
    long m_askedDevice = 0;
    int m_askedOperation = -1;
};
