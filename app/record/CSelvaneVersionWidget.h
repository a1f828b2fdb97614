#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CSelvaneVersionWidget;
}

// The plan's "Version" tab: Selvane's name and version from the version file
// and the plan's channel limit. Read once, at construction.
class CSelvaneVersionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CSelvaneVersionWidget(QWidget *parent = nullptr);
    // Reads the given version file in place of the installation's.
    CSelvaneVersionWidget(const QString &versionFile, QWidget *parent);
    ~CSelvaneVersionWidget() override;

    // Fills the value labels from a version file's Selvane group.
    void showVersion(const QString &name, const QString &version);

private:
    std::unique_ptr<Ui::CSelvaneVersionWidget> ui;
};
