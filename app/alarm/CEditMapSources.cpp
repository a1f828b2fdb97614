/*
 * Collects a picture path and a name for a new map and hands both out through addMap once neither
 * is empty. Typing, setPicturePath() and Browse all fill the same line edit, which OK reads back.
 * Browse goes through choosePicture(), where a chooser set beforehand takes the place of the file
 * dialog.
 */
#include "CEditMapSources.h"
#include "ui_CEditMapSources.h"

#include "FancyMessageBox.h"

#include <QDir>
#include <QFileDialog>

#include <functional>

namespace {

CEditMapSources::PictureChooser &chooser()
{
    // An empty std::function tests false, so until a chooser is set choosePicture() opens the file
    // dialog.
    static CEditMapSources::PictureChooser c;
    return c;
}

} // namespace

void CEditMapSources::setPictureChooser(PictureChooser c)
{
    chooser() = std::move(c);
}

QString CEditMapSources::choosePicture(QWidget *parent)
{
    if (chooser())
        return chooser()(parent);
    return QFileDialog::getOpenFileName(parent, tr("Browse"), QDir::currentPath(),
                                        QStringLiteral("*.png *.xpm *.jpg *.bmp"));
}

CEditMapSources::CEditMapSources(QWidget *parent) : CBoxDialog(parent), m_ui(std::make_unique<Ui::CEditMapSources>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CEditMapSources"));
    setWindowTitle(tr("Add Map"));
    // setupUi() has connected the on_..._clicked slots by object name, so the buttons may be
    // renamed only after it.
    for (QWidget *b :
         {static_cast<QWidget *>(m_ui->ok), static_cast<QWidget *>(m_ui->cancel), static_cast<QWidget *>(m_ui->browse)})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CEditMapSources::~CEditMapSources() = default;

void CEditMapSources::setPicturePath(const QString &path)
{
    m_ui->filepath->setText(path);
}

void CEditMapSources::on_ok_clicked()
{
    m_path = m_ui->filepath->text();
    m_name = m_ui->mapName->text();
    if (m_path.isEmpty()) {
        FancyMessageBox::showMessage(tr("The path of picture is empty!"));
        return;
    }
    if (m_name.isEmpty()) {
        FancyMessageBox::showMessage(tr("The name of picture is empty!"));
        return;
    }
    // Sent before accept(), so a directly connected receiver runs while the dialog is still open.
    emit addMap(m_path, m_name);
    accept();
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}

void CEditMapSources::on_browse_clicked()
{
    m_ui->filepath->setText(choosePicture(this));
}

void CEditMapSources::showEvent(QShowEvent *event)
{
    // No placement relative to a parent: the dialog has none.
    QWidget::showEvent(event);
}
