// The three placeholder widgets are exactly what they are built as.
#include "CDecoderWidget.h"
#include "COverPlayDisPlayWidget.h"
#include "CPlaybacktoolDate.h"
#include "QSubWidget.h"
#include "ui_COverPlayDisPlayWidget.h"

#include <QDateEdit>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(Placeholders, OverlayFormKeepsAGivenNameAndItsTitle)
{
    // A fresh widget has no name, so the form supplies it, along with the size and the title. The
    // empty child list shows that the form places nothing inside.
    COverPlayDisPlayWidget unnamed;
    EXPECT_EQ(unnamed.objectName(), QStringLiteral("COverPlayDisPlayWidget"));
    EXPECT_EQ(unnamed.size(), QSize(400, 300));
    EXPECT_EQ(unnamed.windowTitle(), QStringLiteral("COverPlayDisPlayWidget"));
    EXPECT_TRUE(unnamed.findChildren<QWidget *>().isEmpty());

    // The form names only a widget without a name.
    QWidget named;
    // The name has to be set before setupUi, because the form looks for an existing name at that
    // moment. The title has no such condition and is written either way.
    named.setObjectName(QStringLiteral("mine"));
    Ui::COverPlayDisPlayWidget form;
    form.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
    EXPECT_EQ(named.windowTitle(), QStringLiteral("COverPlayDisPlayWidget"));
}

TEST(Placeholders, PlaybackDateIsARowWithOneDateField)
{
    CPlaybacktoolDate date;
    auto *row = qobject_cast<QHBoxLayout *>(date.layout());
    ASSERT_NE(row, nullptr);
    // Stops the test here on an empty row, since itemAt(0) would be null and the next step
    // dereferences it.
    ASSERT_EQ(row->count(), 1);
    auto *field = qobject_cast<QDateEdit *>(row->itemAt(0)->widget());
    ASSERT_NE(field, nullptr);
    // Being in the layout is not enough: the field must also be a child of the widget, which then
    // owns and deletes it.
    EXPECT_EQ(field->parentWidget(), &date);
    EXPECT_EQ(date.findChildren<QDateEdit *>().size(), 1);
}

TEST(Placeholders, DecoderWindowIsAVideoWindowOfStyleFive)
{
    CDecoderWidget decoder(nullptr, 7);
    EXPECT_EQ(decoder.number(), 7);
    ASSERT_NE(decoder.surface(), nullptr);
    EXPECT_EQ(decoder.surface()->kind(), 0);
    // Style 5 keeps an opaque tool bar; only styles above 5 make it translucent.
    EXPECT_FALSE(decoder.surface()->bar()->testAttribute(Qt::WA_TranslucentBackground));
    // Style 6 is the first value past the limit, so together with the decoder's style 5 this pins
    // both sides of the boundary.
    CVideoWidget translucent(nullptr, 7, 6, 0);
    EXPECT_TRUE(translucent.surface()->bar()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(decoder.objectName(), translucent.objectName());
}

} // namespace
