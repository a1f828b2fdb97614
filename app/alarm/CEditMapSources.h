#pragma once

#include "CBoxDialog.h"

#include <memory>

namespace Ui {
class CEditMapSources;
}

// The "Add Map" dialog: the picture and the name of a new map, both
// required; the receiver of addMap checks and copies them. GUI thread.
class CEditMapSources : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget *parent = nullptr);
    ~CEditMapSources() override;

    void setPicturePath(const QString &path);
    Ui::CEditMapSources *form() const { return m_ui.get(); }

    // Picks a picture file; tests answer it without a file dialog.
    using PictureChooser = std::function<QString(QWidget *parent)>;
    static void setPictureChooser(PictureChooser chooser);
    static QString choosePicture(QWidget *parent);

signals:
    void addMap(const QString &path, const QString &name);

private slots:
    void on_ok_clicked();
    void on_cancel_clicked();
    void on_browse_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::CEditMapSources> m_ui;
    QString m_path;
    QString m_name;
};
