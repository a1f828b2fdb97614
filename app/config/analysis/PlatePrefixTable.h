#pragma once

#include <QList>
#include <QString>

// The built-in table of Chinese licence-plate prefixes: for every province,
// municipality and special series its one-character abbreviation, its full
// name and the region letters it issues with what each stands for. The
// letters are the 24 capitals without I and O; a letter's position in that
// sequence is what plate records store.
class PlatePrefixTable
{
public:
    static constexpr int Rows = 42;
    // Rows 0 to 30 are the provinces a user may choose; the others are the
    // special series with the single letter A.
    static constexpr int ProvinceRows = 31;
    static constexpr int Letters = 24;

    struct Region
    {
        int letterPosition = 0;
        char letter = 'A';
        QString name;
    };
    struct Row
    {
        int index = 0;
        QString abbreviation;
        QString fullName;
        QList<Region> regions;
    };

    // The one shared table, made on first use.
    static const PlatePrefixTable &instance();

    const Row &row(int index) const { return m_rows.at(index); }
    int rowCount() const { return int(m_rows.size()); }
    // The letter at a position of the letter sequence ('\0' outside it).
    static char letterAt(int position);
    // The position of a letter in the sequence, -1 when it is not one.
    static int positionOf(char letter);

private:
    PlatePrefixTable();

    QList<Row> m_rows;
};
