#pragma once

#include "CBoxDialog.h"

#include <memory>

struct VersionRecord;
namespace Ui {
class CAboutDialog;
}

// The program's logo, name, version, release date, e-mail address and home
// page from its version file. Run modally by the tab bar's about button.
class CAboutDialog : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget *parent = nullptr);
    // The dialog for a given version record (tests).
    CAboutDialog(const VersionRecord &version, QWidget *parent = nullptr);
    ~CAboutDialog() override;

public slots:
    void onBtnClose();

private:
    void onLinkActivated(const QString &link);

    std::unique_ptr<Ui::CAboutDialog> m_ui;
};
