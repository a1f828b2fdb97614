#pragma once

#include <QString>

// The configuration types that the window and the pages exchange: the record
// size of each type, whether a read answer's length must equal it, and the
// page names that the read and save notices carry.
class ConfigTypes
{
public:
    // The record size of a type that has a page, or 0 for an unknown type.
    static int recordSize(int type);
    // The length a read answer of this type must have, or -1 when the
    // window passes answers of any length on.
    static int expectedAnswerLength(int type);
    // The buffer a write of this type needs at least: the library copies the
    // device user and security-question records by their own fixed size,
    // whatever length the caller gives.
    static int writeRoom(int type, int length);

    // The page names of the notices (translated in the page base's context);
    // empty where the type has none.
    static QString readName(int type);
    static QString saveName(int type);
};
