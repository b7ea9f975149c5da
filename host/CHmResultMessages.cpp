/*
 * Gives the message text for a numeric result code, translated through Qt where a usable
 * translation exists, and fills in the caller's arguments. EntryOf finds the code's row in
 * kEntries; SourceOf builds the untranslated text from it and TranslationOf the translated one,
 * both adding the words that stay untranslated. Text lists the printf-style conversions of the two
 * with Conversions and keeps the translation only when the lists are equal. Format then fills the
 * arguments into the text that Text chose. The lookup table is built on first use and not changed
 * afterwards, so the methods can be called in any order.
 */
#include "host/CHmResultMessages.h"

#include "kernel/CHmString.h"

#include <QCoreApplication>

#include <array>

namespace {

// The context under which TranslationOf asks Qt for a text. It has to be spelled like the context
// in the QT_TRANSLATE_NOOP rows of the table, because Qt finds a translation by context and source
// text together. The rows repeat the name as a literal, since the tool that collects the texts
// reads the source and not the value of this constant. Changing one without the other makes the
// lookups miss, and the messages then appear as written in the table.
const char kContext[] = "CODASystemServices";

// Says how a row's text becomes a message, and with it which of word1 and word2 have to be set.
// SourceOf and TranslationOf each switch over these values, so a new kind needs a case in both;
// with a case in only one, the source and the translation would be built differently.
enum Kind : unsigned char {
    // The default of Entry::kind, so a row that gives just a code and a text lands here. Such a
    // row has no use for the two words, and they stay null.
    Translated,
    // Used as written, in every language.
    Untranslated,
    // Translated with %1 (and %2) kept; the words, which stay untranslated,
    // are put in their place.
    FixedWords,
    // Translated, followed by the untranslated suffix in word1.
    UntranslatedSuffix
};

// One row of the message table. It is an aggregate with default values, so a row may stop after
// its text and the remaining members become Translated and null. The pointers lead to string
// literals, which live as long as the program, so nothing is owned here and rows need no clean-up.
struct Entry
{
    // The slot the row takes in the table built by EntryOf. It has to be below kCodeCount, because
    // the index is not checked when the table is filled. Two rows with the same code would
    // compile, and the later one would win.
    unsigned short code;
    // Serves as the untranslated message and also as the key by which Qt finds the translation, so
    // a changed wording loses its translations until they are made again for the new text. It is a
    // printf-style format: a literal percent sign has to be doubled, and the order and types of
    // the conversions have to fit the arguments that callers give to Format.
    const char* text;
    // Rows marked Untranslated also leave out QT_TRANSLATE_NOOP, so their text is not collected
    // for the translators. Codes 273, 508 and 509 are of that kind.
    Kind kind = Translated;
    // What replaces %1 in a FixedWords row, or what is appended in an UntranslatedSuffix row. A
    // suffix brings its own leading blank, as nothing is put between the two parts: code 776 has
    // "LineStyle" and " ByBlock" and gives "LineStyle ByBlock". Both kinds need this member set,
    // for it is used there without a test for null. It is read as Latin-1, so other characters
    // would come out wrong.
    const char* word1 = nullptr;
    // Set only where the text holds %2 as well, as in codes 524 and 526. Null tells FillWords and
    // HasPlaceholders to leave %2 alone, so a row with %2 in its text and no word here would show
    // the bare marker in the message.
    const char* word2 = nullptr;
};

// By code; codes that are missing have no text.
// clang-format off
const Entry kEntries[] = {
    {0, QT_TRANSLATE_NOOP("CODASystemServices", "No error")},
    {1, QT_TRANSLATE_NOOP("CODASystemServices", "Make me proxy")},
    {2, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Drawing")},
    {3, QT_TRANSLATE_NOOP("CODASystemServices", "Not implemented yet")},
    {4, QT_TRANSLATE_NOOP("CODASystemServices", "Not Applicable")},
    {5, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid input")},
    {6, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Filer")},
    {7, QT_TRANSLATE_NOOP("CODASystemServices", "Ambiguous input")},
    {8, QT_TRANSLATE_NOOP("CODASystemServices", "Ambiguous output")},
    {9, QT_TRANSLATE_NOOP("CODASystemServices", "Out of memory")},
    {10, QT_TRANSLATE_NOOP("CODASystemServices", "No Interface")},
    {11, QT_TRANSLATE_NOOP("CODASystemServices", "Buffer too small")},
    {12, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid open state")},
    {13, QT_TRANSLATE_NOOP("CODASystemServices", "Unsupported Method")},
    {14, QT_TRANSLATE_NOOP("CODASystemServices", "Entity in inactive layout")},
    {15, QT_TRANSLATE_NOOP("CODASystemServices", "Handle already exists")},
    {16, QT_TRANSLATE_NOOP("CODASystemServices", "Null handle")},
    {17, QT_TRANSLATE_NOOP("CODASystemServices", "Broken handle")},
    {18, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown handle")},
    {19, QT_TRANSLATE_NOOP("CODASystemServices", "Handle in use")},
    {20, QT_TRANSLATE_NOOP("CODASystemServices", "Null object pointer")},
    {21, QT_TRANSLATE_NOOP("CODASystemServices", "Null object Id")},
    {22, QT_TRANSLATE_NOOP("CODASystemServices", "Null block name")},
    {23, QT_TRANSLATE_NOOP("CODASystemServices", "Container is not empty")},
    {24, QT_TRANSLATE_NOOP("CODASystemServices", "Null entity pointer")},
    {25, QT_TRANSLATE_NOOP("CODASystemServices", "Illegal entity type")},
    {26, QT_TRANSLATE_NOOP("CODASystemServices", "Key Not Found")},
    {27, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate Key")},
    {28, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid index")},
    {29, QT_TRANSLATE_NOOP("CODASystemServices", "Character Not Found")},
    {30, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate index")},
    {31, QT_TRANSLATE_NOOP("CODASystemServices", "Already in database")},
    {32, QT_TRANSLATE_NOOP("CODASystemServices", "Out of disk")},
    {33, QT_TRANSLATE_NOOP("CODASystemServices", "Deleted entry")},
    {34, QT_TRANSLATE_NOOP("CODASystemServices", "Negative value not allowed")},
    {35, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Extents")},
    {36, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid ads name")},
    {37, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Symbol Table Name")},
    {38, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Key")},
    {39, QT_TRANSLATE_NOOP("CODASystemServices", "Wrong Object Type")},
    {40, QT_TRANSLATE_NOOP("CODASystemServices", "Wrong Database")},
    {41, QT_TRANSLATE_NOOP("CODASystemServices", "Object to be deleted")},
    {42, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Dwg file Version")},
    {43, QT_TRANSLATE_NOOP("CODASystemServices", "Anonymous entry")},
    {44, QT_TRANSLATE_NOOP("CODASystemServices", "Illegal Replacement")},
    {45, QT_TRANSLATE_NOOP("CODASystemServices", "End of object")},
    {46, QT_TRANSLATE_NOOP("CODASystemServices", "Unexpected end of file")},
    {47, QT_TRANSLATE_NOOP("CODASystemServices", "File exists")},
    {48, QT_TRANSLATE_NOOP("CODASystemServices", "Can't open file")},
    {49, QT_TRANSLATE_NOOP("CODASystemServices", "File close error")},
    {50, QT_TRANSLATE_NOOP("CODASystemServices", "File write error")},
    {51, QT_TRANSLATE_NOOP("CODASystemServices", "No filename")},
    {52, QT_TRANSLATE_NOOP("CODASystemServices", "Filer error")},
    {53, QT_TRANSLATE_NOOP("CODASystemServices", "File access error")},
    {54, QT_TRANSLATE_NOOP("CODASystemServices", "File system error")},
    {55, QT_TRANSLATE_NOOP("CODASystemServices", "File internal error")},
    {56, QT_TRANSLATE_NOOP("CODASystemServices", "Too many open files")},
    {57, QT_TRANSLATE_NOOP("CODASystemServices", "File not found")},
    {58, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown File Type")},
    {59, QT_TRANSLATE_NOOP("CODASystemServices", "Is reading")},
    {60, QT_TRANSLATE_NOOP("CODASystemServices", "Is writing")},
    {61, QT_TRANSLATE_NOOP("CODASystemServices", "Not opened for read")},
    {62, QT_TRANSLATE_NOOP("CODASystemServices", "Not opened for write")},
    {63, QT_TRANSLATE_NOOP("CODASystemServices", "Not that kind of class")},
    {64, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid block name")},
    {65, QT_TRANSLATE_NOOP("CODASystemServices", "Missing dxf field")},
    {66, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate dxf field")},
    {67, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid group code")},
    {68, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid ResBuf")},
    {69, QT_TRANSLATE_NOOP("CODASystemServices", "Bad Dxf sequence")},
    {70, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid RoundTripR14 data")},
    {71, QT_TRANSLATE_NOOP("CODASystemServices", "Polyface Mesh vertex after face")},
    {72, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid vertex index")},
    {73, QT_TRANSLATE_NOOP("CODASystemServices", "Other objects busy")},
    {74, QT_TRANSLATE_NOOP("CODASystemServices", "The invoked BTR is not database-resident yet")},
    {75, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot nest block definitions")},
    {76, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file recovered OK")},
    {77, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file not recoverable")},
    {78, QT_TRANSLATE_NOOP("CODASystemServices", "Dxf partially read")},
    {79, QT_TRANSLATE_NOOP("CODASystemServices", "Dxf read aborted")},
    {80, QT_TRANSLATE_NOOP("CODASystemServices", "Dxb partially read")},
    {81, QT_TRANSLATE_NOOP("CODASystemServices", "CRC does not match")},
    {82, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file sentinel does not match")},
    {83, QT_TRANSLATE_NOOP("CODASystemServices", "Drawing Object Improperly Read")},
    {84, QT_TRANSLATE_NOOP("CODASystemServices", "No input filer")},
    {85, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file needs a full save")},
    {86, QT_TRANSLATE_NOOP("CODASystemServices", "Dxb read aborted")},
    {87, QT_TRANSLATE_NOOP("CODASystemServices", "Dwk lock file found")},
    {88, QT_TRANSLATE_NOOP("CODASystemServices", "Object was erased")},
    {89, QT_TRANSLATE_NOOP("CODASystemServices", "Object was permanently erased")},
    {90, QT_TRANSLATE_NOOP("CODASystemServices", "Was open for read")},
    {91, QT_TRANSLATE_NOOP("CODASystemServices", "Was open for write")},
    {92, QT_TRANSLATE_NOOP("CODASystemServices", "Was open for undo")},
    {93, QT_TRANSLATE_NOOP("CODASystemServices", "Was notifying")},
    {94, QT_TRANSLATE_NOOP("CODASystemServices", "Was open for notify")},
    {95, QT_TRANSLATE_NOOP("CODASystemServices", "On locked layer")},
    {96, QT_TRANSLATE_NOOP("CODASystemServices", "Must open through owner")},
    {97, QT_TRANSLATE_NOOP("CODASystemServices", "Subentities still open")},
    {98, QT_TRANSLATE_NOOP("CODASystemServices", "At max readers")},
    {99, QT_TRANSLATE_NOOP("CODASystemServices", "Is write protected")},
    {100, QT_TRANSLATE_NOOP("CODASystemServices", "Is XRef object")},
    {101, QT_TRANSLATE_NOOP("CODASystemServices", "An object in entitiesToMove is not an entity")},
    {102, QT_TRANSLATE_NOOP("CODASystemServices", "Had multiple readers")},
    {103, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Symbol table record name")},
    {104, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate record name")},
    {105, QT_TRANSLATE_NOOP("CODASystemServices", "Symbol is not a Reference definition")},
    {106, QT_TRANSLATE_NOOP("CODASystemServices", "Empty record name")},
    {107, QT_TRANSLATE_NOOP("CODASystemServices", "Symbol depend on other References")},
    {108, QT_TRANSLATE_NOOP("CODASystemServices", "Entity references itself")},
    {109, QT_TRANSLATE_NOOP("CODASystemServices", "Missing symbol table")},
    {110, QT_TRANSLATE_NOOP("CODASystemServices", "Missing symbol table record")},
    {111, QT_TRANSLATE_NOOP("CODASystemServices", "Was not open for write")},
    {112, QT_TRANSLATE_NOOP("CODASystemServices", "Close was notifying")},
    {113, QT_TRANSLATE_NOOP("CODASystemServices", "Close modify aborted")},
    {114, QT_TRANSLATE_NOOP("CODASystemServices", "Close partial failure")},
    {115, QT_TRANSLATE_NOOP("CODASystemServices", "Close fail object damaged")},
    {116, QT_TRANSLATE_NOOP("CODASystemServices", "Object can't be erased")},
    {117, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot be resurrected")},
    {118, QT_TRANSLATE_NOOP("CODASystemServices", "Insert after")},
    {119, QT_TRANSLATE_NOOP("CODASystemServices", "Fixed all errors")},
    {120, QT_TRANSLATE_NOOP("CODASystemServices", "Left errors unfixed")},
    {121, QT_TRANSLATE_NOOP("CODASystemServices", "Unrecoverable errors")},
    {122, QT_TRANSLATE_NOOP("CODASystemServices", "No Database")},
    {123, QT_TRANSLATE_NOOP("CODASystemServices", "XData size exceeded")},
    {124, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot save hatch roundtrip data due to format limitations (they are too large)")},
    {125, QT_TRANSLATE_NOOP("CODASystemServices", "Hatch is gradient, but either solid fill flag not set or pattern type is not pre-defined")},
    {126, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid RegApp")},
    {127, QT_TRANSLATE_NOOP("CODASystemServices", "Repeat entity")},
    {128, QT_TRANSLATE_NOOP("CODASystemServices", "Record not in table")},
    {129, QT_TRANSLATE_NOOP("CODASystemServices", "Iterator done")},
    {130, QT_TRANSLATE_NOOP("CODASystemServices", "Null iterator")},
    {131, QT_TRANSLATE_NOOP("CODASystemServices", "Not in symbol")},
    {132, QT_TRANSLATE_NOOP("CODASystemServices", "Owner not in database")},
    {133, QT_TRANSLATE_NOOP("CODASystemServices", "Owner not open for read")},
    {134, QT_TRANSLATE_NOOP("CODASystemServices", "Owner not open for write")},
    {135, QT_TRANSLATE_NOOP("CODASystemServices", "Explode before transform")},
    {136, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot transform by non-ortho matrix")},
    {137, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot transform by non-uniform scaling matrix")},
    {138, QT_TRANSLATE_NOOP("CODASystemServices", "Object not in database")},
    {139, QT_TRANSLATE_NOOP("CODASystemServices", "Not current database")},
    {140, QT_TRANSLATE_NOOP("CODASystemServices", "Is an entity")},
    {141, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot change properties of active viewport!")},
    {142, QT_TRANSLATE_NOOP("CODASystemServices", "No active viewport in paperspace")},
    {143, QT_TRANSLATE_NOOP("CODASystemServices", "Command was in progress")},
    {144, QT_TRANSLATE_NOOP("CODASystemServices", "General modeling failure")},
    {145, QT_TRANSLATE_NOOP("CODASystemServices", "Out of range")},
    {146, QT_TRANSLATE_NOOP("CODASystemServices", "Non coplanar geometry")},
    {147, QT_TRANSLATE_NOOP("CODASystemServices", "Degenerate geometry")},
    {148, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid axis")},
    {149, QT_TRANSLATE_NOOP("CODASystemServices", "Point not on entity")},
    {151, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid offset")},
    {152, QT_TRANSLATE_NOOP("CODASystemServices", "Non planar entity")},
    {153, QT_TRANSLATE_NOOP("CODASystemServices", "Can not explode entity")},
    {154, QT_TRANSLATE_NOOP("CODASystemServices", "String too long")},
    {155, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid sym table flag")},
    {156, QT_TRANSLATE_NOOP("CODASystemServices", "Undefined LineStyle")},
    {157, QT_TRANSLATE_NOOP("CODASystemServices", "TextStyle is invalid")},
    {158, QT_TRANSLATE_NOOP("CODASystemServices", "Too few Linetype elements")},
    {159, QT_TRANSLATE_NOOP("CODASystemServices", "Too many Linetype elements")},
    {160, QT_TRANSLATE_NOOP("CODASystemServices", "Excessive item count")},
    {161, QT_TRANSLATE_NOOP("CODASystemServices", "Ignored Linetype redefinition")},
    {162, QT_TRANSLATE_NOOP("CODASystemServices", "Bad UCS")},
    {163, QT_TRANSLATE_NOOP("CODASystemServices", "Bad Paperspace view")},
    {164, QT_TRANSLATE_NOOP("CODASystemServices", "Some input data left unread")},
    {165, QT_TRANSLATE_NOOP("CODASystemServices", "No internal space")},
    {166, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid DimensionStyle")},
    {167, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid layer")},
    {168, QT_TRANSLATE_NOOP("CODASystemServices", "RlineStyle is invalid")},
    {169, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file needs recovery")},
    {170, QT_TRANSLATE_NOOP("CODASystemServices", "Recovery failed")},
    {171, QT_TRANSLATE_NOOP("CODASystemServices", "Delete entity")},
    {172, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid fix")},
    {173, QT_TRANSLATE_NOOP("CODASystemServices", "Bad layer name")},
    {174, QT_TRANSLATE_NOOP("CODASystemServices", "Layer group code missing")},
    {176, QT_TRANSLATE_NOOP("CODASystemServices", "Bad color index")},
    {177, QT_TRANSLATE_NOOP("CODASystemServices", "Bad linestyle name")},
    {178, QT_TRANSLATE_NOOP("CODASystemServices", "Bad linetype scale")},
    {179, QT_TRANSLATE_NOOP("CODASystemServices", "Bad visibility value")},
    {180, QT_TRANSLATE_NOOP("CODASystemServices", "Proper class separator expected")},
    {181, QT_TRANSLATE_NOOP("CODASystemServices", "Bad lineweight value")},
    {182, QT_TRANSLATE_NOOP("CODASystemServices", "Pager error")},
    {183, QT_TRANSLATE_NOOP("CODASystemServices", "Out of pager memory")},
    {184, QT_TRANSLATE_NOOP("CODASystemServices", "Pager write error")},
    {185, QT_TRANSLATE_NOOP("CODASystemServices", "Was not forwarding")},
    {186, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid id map")},
    {187, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Owner Object")},
    {188, QT_TRANSLATE_NOOP("CODASystemServices", "Owner Not Set")},
    {189, QT_TRANSLATE_NOOP("CODASystemServices", "Wrong subentity type")},
    {190, QT_TRANSLATE_NOOP("CODASystemServices", "Too many vertices")},
    {191, QT_TRANSLATE_NOOP("CODASystemServices", "Too few vertices")},
    {192, QT_TRANSLATE_NOOP("CODASystemServices", "No Active Transactions")},
    {193, QT_TRANSLATE_NOOP("CODASystemServices", "Transaction Is Active")},
    {194, QT_TRANSLATE_NOOP("CODASystemServices", "Not top transaction")},
    {195, QT_TRANSLATE_NOOP("CODASystemServices", "Transaction open while command ended")},
    {196, QT_TRANSLATE_NOOP("CODASystemServices", "In process of committing")},
    {197, QT_TRANSLATE_NOOP("CODASystemServices", "Not newly created object")},
    {198, QT_TRANSLATE_NOOP("CODASystemServices", "Entity is excluded from long transaction")},
    {199, QT_TRANSLATE_NOOP("CODASystemServices", "No work set")},
    {200, QT_TRANSLATE_NOOP("CODASystemServices", "Entity already in group")},
    {201, QT_TRANSLATE_NOOP("CODASystemServices", "There is no entity with this id in group")},
    {202, QT_TRANSLATE_NOOP("CODASystemServices", "Bad Dwg File")},
    {203, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid REFIID")},
    {204, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid normal")},
    {205, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid style")},
    {206, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot restore from Acis file")},
    {207, QT_TRANSLATE_NOOP("CODASystemServices", "NLS file not available")},
    {208, QT_TRANSLATE_NOOP("CODASystemServices", "Not allowed for this proxy")},
    {209, QT_TRANSLATE_NOOP("CODASystemServices", "Not supported in api")},
    {210, QT_TRANSLATE_NOOP("CODASystemServices", "Poly width lost")},
    {211, QT_TRANSLATE_NOOP("CODASystemServices", "Null Extents")},
    {212, QT_TRANSLATE_NOOP("CODASystemServices", "Explode again")},
    {213, QT_TRANSLATE_NOOP("CODASystemServices", "Bad dwg file header")},
    {214, QT_TRANSLATE_NOOP("CODASystemServices", "Lock violation")},
    {215, QT_TRANSLATE_NOOP("CODASystemServices", "Lock conflict")},
    {216, QT_TRANSLATE_NOOP("CODASystemServices", "Database objects open")},
    {217, QT_TRANSLATE_NOOP("CODASystemServices", "Lock change in progress")},
    {218, QT_TRANSLATE_NOOP("CODASystemServices", "Vetoed")},
    {219, QT_TRANSLATE_NOOP("CODASystemServices", "ODAX no document")},
    {220, QT_TRANSLATE_NOOP("CODASystemServices", "Not from this document")},
    {221, QT_TRANSLATE_NOOP("CODASystemServices", "LISP active")},
    {222, QT_TRANSLATE_NOOP("CODASystemServices", "Target doc not quiescent")},
    {223, QT_TRANSLATE_NOOP("CODASystemServices", "Document switch disabled")},
    {224, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid context of execution")},
    {225, QT_TRANSLATE_NOOP("CODASystemServices", "Create failed")},
    {226, QT_TRANSLATE_NOOP("CODASystemServices", "Create invalid name")},
    {227, QT_TRANSLATE_NOOP("CODASystemServices", "Setting active sheet failed")},
    {228, QT_TRANSLATE_NOOP("CODASystemServices", "Does not exist")},
    {229, QT_TRANSLATE_NOOP("CODASystemServices", "Model tab can't be deleted")},
    {230, QT_TRANSLATE_NOOP("CODASystemServices", "Last Sheet can't be deleted")},
    {231, QT_TRANSLATE_NOOP("CODASystemServices", "Unable to delete current")},
    {232, QT_TRANSLATE_NOOP("CODASystemServices", "Unable to find to delete")},
    {233, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot rename non-existing")},
    {234, QT_TRANSLATE_NOOP("CODASystemServices", "Model tab can't be renamed")},
    {235, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid sheet name")},
    {236, QT_TRANSLATE_NOOP("CODASystemServices", "Sheet already exists")},
    {237, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot rename: the name is invalid")},
    {238, QT_TRANSLATE_NOOP("CODASystemServices", "Copy failed: object does not exist")},
    {239, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot copy Model Space")},
    {240, QT_TRANSLATE_NOOP("CODASystemServices", "Copy failed")},
    {241, QT_TRANSLATE_NOOP("CODASystemServices", "Copy failed: invalid name")},
    {242, QT_TRANSLATE_NOOP("CODASystemServices", "Copy failed: such name already exists")},
    {243, QT_TRANSLATE_NOOP("CODASystemServices", "Profile does not exist")},
    {244, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid profile name")},
    {245, QT_TRANSLATE_NOOP("CODASystemServices", "Profile is in use")},
    {246, QT_TRANSLATE_NOOP("CODASystemServices", "Registry access error")},
    {247, QT_TRANSLATE_NOOP("CODASystemServices", "Registry create error")},
    {248, QT_TRANSLATE_NOOP("CODASystemServices", "Bad Dxf file")},
    {249, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown Dxf file format")},
    {250, QT_TRANSLATE_NOOP("CODASystemServices", "Missing Dxf section")},
    {251, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Dxf section name")},
    {252, QT_TRANSLATE_NOOP("CODASystemServices", "Not Dxf header group code")},
    {253, QT_TRANSLATE_NOOP("CODASystemServices", "Undefined Dxf group code")},
    {254, QT_TRANSLATE_NOOP("CODASystemServices", "Not initialized yet")},
    {255, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Dxf 2d point")},
    {256, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Dxf 3d point")},
    {257, QT_TRANSLATE_NOOP("CODASystemServices", "Badly nested AppData")},
    {258, QT_TRANSLATE_NOOP("CODASystemServices", "Incomplete block definition")},
    {259, QT_TRANSLATE_NOOP("CODASystemServices", "Incomplete complex object")},
    {260, QT_TRANSLATE_NOOP("CODASystemServices", "Block definition in entity section")},
    {261, QT_TRANSLATE_NOOP("CODASystemServices", "No symbol begin")},
    {262, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate layer name")},
    {263, QT_TRANSLATE_NOOP("CODASystemServices", "Bad PrintStyle name")},
    {264, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate block name")},
    {265, QT_TRANSLATE_NOOP("CODASystemServices", "Bad printstyle type")},
    {266, QT_TRANSLATE_NOOP("CODASystemServices", "Bad printstyle name handle")},
    {267, QT_TRANSLATE_NOOP("CODASystemServices", "Undefined shape name")},
    {268, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate block definition")},
    {269, QT_TRANSLATE_NOOP("CODASystemServices", "Missing block name")},
    {270, QT_TRANSLATE_NOOP("CODASystemServices", "Binary data size exceeded")},
    {271, QT_TRANSLATE_NOOP("CODASystemServices", "Object is referenced")},
    {272, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid thumbnail bitmap")},
    {273, "eGuidNoAddress", Untranslated},
    {274, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 0 to 2")},
    {275, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 0 to 3")},
    {276, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 0 to 4")},
    {277, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 0 to 5")},
    {278, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 0 to 8")},
    {279, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 1 to 8")},
    {280, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 1 to 15")},
    {281, QT_TRANSLATE_NOOP("CODASystemServices", "Must be positive")},
    {282, QT_TRANSLATE_NOOP("CODASystemServices", "Must be non negative")},
    {283, QT_TRANSLATE_NOOP("CODASystemServices", "Must be non zero")},
    {284, QT_TRANSLATE_NOOP("CODASystemServices", "Must be 1 to 6")},
    {285, QT_TRANSLATE_NOOP("CODASystemServices", "No printstyle translation table")},
    {286, QT_TRANSLATE_NOOP("CODASystemServices", "PrintStyle is in color dependent mode")},
    {287, QT_TRANSLATE_NOOP("CODASystemServices", "Max layouts")},
    {288, QT_TRANSLATE_NOOP("CODASystemServices", "No ClassId")},
    {289, QT_TRANSLATE_NOOP("CODASystemServices", "Undo operation is not available")},
    {290, QT_TRANSLATE_NOOP("CODASystemServices", "No undo group begin")},
    {291, QT_TRANSLATE_NOOP("CODASystemServices", "Hatch is too dense - ignoring")},
    {292, QT_TRANSLATE_NOOP("CODASystemServices", "File open cancelled")},
    {293, QT_TRANSLATE_NOOP("CODASystemServices", "Not Handled")},
    {295, QT_TRANSLATE_NOOP("CODASystemServices", "Library integrity is broken")},
    {296, QT_TRANSLATE_NOOP("CODASystemServices", "Already active")},
    {297, QT_TRANSLATE_NOOP("CODASystemServices", "Already inactive")},
    {298, QT_TRANSLATE_NOOP("CODASystemServices", "Codepage not found")},
    {299, QT_TRANSLATE_NOOP("CODASystemServices", "Incorrect init file version")},
    {300, QT_TRANSLATE_NOOP("CODASystemServices", "Internal error in Freetype font library")},
    {301, QT_TRANSLATE_NOOP("CODASystemServices", "No CoordinateSystem present in entity")},
    {302, QT_TRANSLATE_NOOP("CODASystemServices", "Object has wrong type")},
    {303, QT_TRANSLATE_NOOP("CODASystemServices", "Protocol extension object is bad")},
    {304, QT_TRANSLATE_NOOP("CODASystemServices", "Bad name for hatch pattern")},
    {305, QT_TRANSLATE_NOOP("CODASystemServices", "Object is not transaction resident")},
    {306, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file is encrypted")},
    {307, QT_TRANSLATE_NOOP("CODASystemServices", "The password is incorrect")},
    {308, QT_TRANSLATE_NOOP("CODASystemServices", "HostApp cannot decrypt data")},
    {309, QT_TRANSLATE_NOOP("CODASystemServices", "An arithmetic overflow")},
    {310, QT_TRANSLATE_NOOP("CODASystemServices", "Paging skips the object")},
    {311, QT_TRANSLATE_NOOP("CODASystemServices", "Paging is stopped")},
    {312, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid ResBuf with DimensionStyle data")},
    {313, QT_TRANSLATE_NOOP("CODASystemServices", "Extended error")},
    {314, QT_TRANSLATE_NOOP("CODASystemServices", "The grip operation has failed")},
    {315, QT_TRANSLATE_NOOP("CODASystemServices", "NoRedrawGrip")},
    {316, QT_TRANSLATE_NOOP("CODASystemServices", "GripHotToWarm")},
    {317, QT_TRANSLATE_NOOP("CODASystemServices", "GetNewGripPoints")},
    {318, QT_TRANSLATE_NOOP("CODASystemServices", "Unsupported early DWG file version")},
    {447, QT_TRANSLATE_NOOP("CODASystemServices", "Tx application error")},
    {450, QT_TRANSLATE_NOOP("CODASystemServices", "Sheet %d")},
    {451, QT_TRANSLATE_NOOP("CODASystemServices", "Dwg file")},
    {452, QT_TRANSLATE_NOOP("CODASystemServices", "Database")},
    {453, QT_TRANSLATE_NOOP("CODASystemServices", "Database header")},
    {454, QT_TRANSLATE_NOOP("CODASystemServices", "%d objects checked")},
    {455, QT_TRANSLATE_NOOP("CODASystemServices", "Total errors found during check %d, fixed %d")},
    {456, QT_TRANSLATE_NOOP("CODASystemServices", "%ls Dictionary")},
    {457, QT_TRANSLATE_NOOP("CODASystemServices", "%ls Table")},
    {458, QT_TRANSLATE_NOOP("CODASystemServices", "Layer 0 missing")},
    {459, QT_TRANSLATE_NOOP("CODASystemServices", "Layer 0 has invalid index %d")},
    {460, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle %ls missing")},
    {461, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle Continuous has invalid index %d")},
    {462, QT_TRANSLATE_NOOP("CODASystemServices", "RegApp Table missing")},
    {463, QT_TRANSLATE_NOOP("CODASystemServices", "Internal RegApp missing")},
    {464, QT_TRANSLATE_NOOP("CODASystemServices", "Internal RegApp has invalid index %d")},
    {465, QT_TRANSLATE_NOOP("CODASystemServices", "TextStyle Standard missing")},
    {466, QT_TRANSLATE_NOOP("CODASystemServices", "DimStyle Standard missing")},
    {467, QT_TRANSLATE_NOOP("CODASystemServices", "RLineStyle Standard missing")},
    {468, QT_TRANSLATE_NOOP("CODASystemServices", "Viewport *Active missing")},
    {469, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle %1 has invalid name \"%ls\""), FixedWords, "ByBlock", nullptr},
    {470, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle %1 placed in ordinary list"), FixedWords, "ByBlock", nullptr},
    {471, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle %1 has invalid name %ls"), FixedWords, "ByLayer", nullptr},
    {472, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle %1 placed in ordinary list"), FixedWords, "ByLayer", nullptr},
    {473, QT_TRANSLATE_NOOP("CODASystemServices", "Named objects dictionary missing")},
    {474, QT_TRANSLATE_NOOP("CODASystemServices", "%ls dictionary missing")},
    {475, QT_TRANSLATE_NOOP("CODASystemServices", "Sheet Id %ls")},
    {476, QT_TRANSLATE_NOOP("CODASystemServices", "Sheet %ls associated with invalid BlockTableRecord")},
    {477, QT_TRANSLATE_NOOP("CODASystemServices", "Sheet %ls associated with BlockTableRecord %ls that doesn't point back")},
    {478, QT_TRANSLATE_NOOP("CODASystemServices", "System Variable \"%ls\"")},
    {479, QT_TRANSLATE_NOOP("CODASystemServices", "Overall viewport Id %ls")},
    {480, QT_TRANSLATE_NOOP("CODASystemServices", "ObjectId")},
    {481, QT_TRANSLATE_NOOP("CODASystemServices", "Is not a TextStyleTableRecord")},
    {482, QT_TRANSLATE_NOOP("CODASystemServices", "Is not in table")},
    {483, QT_TRANSLATE_NOOP("CODASystemServices", "Is Shape file")},
    {484, QT_TRANSLATE_NOOP("CODASystemServices", "VXTableRecord reference")},
    {487, QT_TRANSLATE_NOOP("CODASystemServices", "Not %g")},
    {488, QT_TRANSLATE_NOOP("CODASystemServices", "Not %d")},
    {489, QT_TRANSLATE_NOOP("CODASystemServices", "Not >0")},
    {490, QT_TRANSLATE_NOOP("CODASystemServices", "Not >=0")},
    {491, QT_TRANSLATE_NOOP("CODASystemServices", "Not <0")},
    {492, QT_TRANSLATE_NOOP("CODASystemServices", "Not <=0")},
    {493, QT_TRANSLATE_NOOP("CODASystemServices", "Not %d..%d")},
    {494, QT_TRANSLATE_NOOP("CODASystemServices", "Not %g..%g")},
    {495, QT_TRANSLATE_NOOP("CODASystemServices", "Not %f..%f degrees")},
    {496, QT_TRANSLATE_NOOP("CODASystemServices", "Not >= %d")},
    {497, QT_TRANSLATE_NOOP("CODASystemServices", "Not <= %d")},
    {498, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid")},
    {499, QT_TRANSLATE_NOOP("CODASystemServices", "%ls")},
    {500, QT_TRANSLATE_NOOP("CODASystemServices", "Not %d or %d")},
    {501, QT_TRANSLATE_NOOP("CODASystemServices", "Not %d, %d, %d, or %d")},
    {502, QT_TRANSLATE_NOOP("CODASystemServices", "Disparity")},
    {503, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %g")},
    {504, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %d")},
    {505, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %ls")},
    {506, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %f degrees")},
    {507, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %d")},
    {508, "Set to default layer \"%ls\"", Untranslated},
    {509, "Set to default line style \"%ls\"", Untranslated},
    {510, QT_TRANSLATE_NOOP("CODASystemServices", "Set to (0 0 1)")},
    {511, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %#x")},
    {512, QT_TRANSLATE_NOOP("CODASystemServices", "Set to False")},
    {513, QT_TRANSLATE_NOOP("CODASystemServices", "Set to True")},
    {514, QT_TRANSLATE_NOOP("CODASystemServices", "Set to Null")},
    {515, QT_TRANSLATE_NOOP("CODASystemServices", "Set to Default")},
    {516, QT_TRANSLATE_NOOP("CODASystemServices", "Created")},
    {517, QT_TRANSLATE_NOOP("CODASystemServices", "Removed")},
    {518, QT_TRANSLATE_NOOP("CODASystemServices", "Updated")},
    {519, QT_TRANSLATE_NOOP("CODASystemServices", "Repaired")},
    {520, QT_TRANSLATE_NOOP("CODASystemServices", "UnErased")},
    {521, QT_TRANSLATE_NOOP("CODASystemServices", "Set to ByACI")},
    {522, QT_TRANSLATE_NOOP("CODASystemServices", "Color index %d")},
    {523, QT_TRANSLATE_NOOP("CODASystemServices", "Color method %d")},
    {524, QT_TRANSLATE_NOOP("CODASystemServices", "Not 1..255, %1, or %2"), FixedWords, "ByBlock", "ByLayer"},
    {525, QT_TRANSLATE_NOOP("CODASystemServices", "Not 1..255")},
    {526, QT_TRANSLATE_NOOP("CODASystemServices", "Not %1, %2, ByPen, Foreground, LayerOff, LayerFrozen, None, ByColor, or ByACI"), FixedWords, "ByLayer", "ByBlock"},
    {527, QT_TRANSLATE_NOOP("CODASystemServices", "%ls")},
    {528, QT_TRANSLATE_NOOP("CODASystemServices", "%ls - %d")},
    {529, QT_TRANSLATE_NOOP("CODASystemServices", "%ls - %g")},
    {530, QT_TRANSLATE_NOOP("CODASystemServices", "%ls - \"%ls\"")},
    {531, QT_TRANSLATE_NOOP("CODASystemServices", "Color value")},
    {532, QT_TRANSLATE_NOOP("CODASystemServices", "LayerId %ls")},
    {533, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle Id %ls")},
    {534, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle name \"%ls\"")},
    {535, QT_TRANSLATE_NOOP("CODASystemServices", "PlotStyleName Id %ls")},
    {536, QT_TRANSLATE_NOOP("CODASystemServices", "Reactor Id %ls")},
    {537, QT_TRANSLATE_NOOP("CODASystemServices", "Extension dictionary Id %ls")},
    {538, QT_TRANSLATE_NOOP("CODASystemServices", "Owner Id %ls")},
    {539, QT_TRANSLATE_NOOP("CODASystemServices", "Class version %d")},
    {540, QT_TRANSLATE_NOOP("CODASystemServices", "XData item RegApp \"%ls\"")},
    {541, QT_TRANSLATE_NOOP("CODASystemServices", "XData handle %ls")},
    {542, QT_TRANSLATE_NOOP("CODASystemServices", "XData contains invalid groupcode %d")},
    {543, QT_TRANSLATE_NOOP("CODASystemServices", "XData size (%d) exceeded")},
    {544, QT_TRANSLATE_NOOP("CODASystemServices", "XData %d (%g,%g,%g)")},
    {545, QT_TRANSLATE_NOOP("CODASystemServices", "XData %d (%g)")},
    {547, QT_TRANSLATE_NOOP("CODASystemServices", "Unable to open entry object %ls")},
    {548, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate record cloning (merge) flag (%d)")},
    {549, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %1"), FixedWords, "ByLayer", nullptr},
    {550, QT_TRANSLATE_NOOP("CODASystemServices", "Set to %1"), FixedWords, "ByLayer", nullptr},
    {551, QT_TRANSLATE_NOOP("CODASystemServices", "MaterialId %ls")},
    {552, QT_TRANSLATE_NOOP("CODASystemServices", "Set to ByLayer")},
    {553, QT_TRANSLATE_NOOP("CODASystemServices", "Set to Global")},
    {554, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate keys were found")},
    {555, QT_TRANSLATE_NOOP("CODASystemServices", "Associative entity %ls")},
    {556, QT_TRANSLATE_NOOP("CODASystemServices", "Associative entity %ls is Hatch")},
    {557, QT_TRANSLATE_NOOP("CODASystemServices", "Associative entity %ls missing Hatch as reactor")},
    {558, QT_TRANSLATE_NOOP("CODASystemServices", "Associativity removed")},
    {559, QT_TRANSLATE_NOOP("CODASystemServices", "Associative flag is true but associative entities are missing")},
    {560, QT_TRANSLATE_NOOP("CODASystemServices", "No hatch pattern definition")},
    {561, QT_TRANSLATE_NOOP("CODASystemServices", "Gradient Hatch with solid flag false and/or pattern type not kPreDefined")},
    {562, QT_TRANSLATE_NOOP("CODASystemServices", "Fixed.")},
    {563, QT_TRANSLATE_NOOP("CODASystemServices", "Hatch has invalid boundary data")},
    {564, QT_TRANSLATE_NOOP("CODASystemServices", "No Closed Hatch Boundary Loops")},
    {565, QT_TRANSLATE_NOOP("CODASystemServices", "Polyline hatch boundary has duplicated vertices")},
    {566, QT_TRANSLATE_NOOP("CODASystemServices", "Line spacing style (%d)")},
    {567, QT_TRANSLATE_NOOP("CODASystemServices", "Attachment point (%d)")},
    {568, QT_TRANSLATE_NOOP("CODASystemServices", "Drawing direction (%d)")},
    {569, QT_TRANSLATE_NOOP("CODASystemServices", "Line spacing factor (%g)")},
    {570, QT_TRANSLATE_NOOP("CODASystemServices", "X-axis direction")},
    {571, QT_TRANSLATE_NOOP("CODASystemServices", "Extension dictionary entry \"%ls\" %ls")},
    {572, QT_TRANSLATE_NOOP("CODASystemServices", "Justification (%d)")},
    {573, QT_TRANSLATE_NOOP("CODASystemServices", "Scale (%g)")},
    {574, QT_TRANSLATE_NOOP("CODASystemServices", "RLineStyleId %ls")},
    {575, QT_TRANSLATE_NOOP("CODASystemServices", "The number of elements in style (%d)")},
    {576, QT_TRANSLATE_NOOP("CODASystemServices", "Fill color")},
    {577, QT_TRANSLATE_NOOP("CODASystemServices", "Start angle %g")},
    {578, QT_TRANSLATE_NOOP("CODASystemServices", "End angle %g")},
    {579, QT_TRANSLATE_NOOP("CODASystemServices", "Segments amount %d")},
    {580, QT_TRANSLATE_NOOP("CODASystemServices", "Element(%d) LineStyle Id %ls")},
    {581, QT_TRANSLATE_NOOP("CODASystemServices", "Element(%d) has invalid color")},
    {582, QT_TRANSLATE_NOOP("CODASystemServices", "RLine Style name \"%ls\"")},
    {583, QT_TRANSLATE_NOOP("CODASystemServices", "Number of points in clipping boundary %d")},
    {584, QT_TRANSLATE_NOOP("CODASystemServices", "An image entity's reactor \"%ls\"")},
    {585, QT_TRANSLATE_NOOP("CODASystemServices", "Tilemode Viewport Corners (%g,%g)..(%g,%g)")},
    {586, QT_TRANSLATE_NOOP("CODASystemServices", "Not within (0,0)..(1,1)")},
    {587, QT_TRANSLATE_NOOP("CODASystemServices", "Set to (0,0)..(1,1)")},
    {588, QT_TRANSLATE_NOOP("CODASystemServices", "Snap X increment %g")},
    {589, QT_TRANSLATE_NOOP("CODASystemServices", "Snap Y increment %g")},
    {590, QT_TRANSLATE_NOOP("CODASystemServices", "Grid X increment %g")},
    {591, QT_TRANSLATE_NOOP("CODASystemServices", "Grid Y increment %g")},
    {592, QT_TRANSLATE_NOOP("CODASystemServices", "ViewWidth %g")},
    {593, QT_TRANSLATE_NOOP("CODASystemServices", "ViewHeight %g")},
    {594, QT_TRANSLATE_NOOP("CODASystemServices", "LensLength %g")},
    {595, QT_TRANSLATE_NOOP("CODASystemServices", "ViewDirection")},
    {596, QT_TRANSLATE_NOOP("CODASystemServices", "ViewMode %d")},
    {597, QT_TRANSLATE_NOOP("CODASystemServices", "RenderMode %d")},
    {598, QT_TRANSLATE_NOOP("CODASystemServices", "TwistAngle %g")},
    {599, QT_TRANSLATE_NOOP("CODASystemServices", "Height (%g)")},
    {600, QT_TRANSLATE_NOOP("CODASystemServices", "Width (%g)")},
    {601, QT_TRANSLATE_NOOP("CODASystemServices", "Viewport saved UCS")},
    {602, QT_TRANSLATE_NOOP("CODASystemServices", "UCS X-Axis Not Unit Length")},
    {603, QT_TRANSLATE_NOOP("CODASystemServices", "UCS Y-Axis Not Unit Length")},
    {604, QT_TRANSLATE_NOOP("CODASystemServices", "Viewport center (%g. %g)")},
    {605, QT_TRANSLATE_NOOP("CODASystemServices", "Set to (0, 0)")},
    {606, QT_TRANSLATE_NOOP("CODASystemServices", "Resized")},
    {607, QT_TRANSLATE_NOOP("CODASystemServices", "There is only one empty VX record")},
    {608, QT_TRANSLATE_NOOP("CODASystemServices", "BlockBeginId")},
    {609, QT_TRANSLATE_NOOP("CODASystemServices", "BlockBeginId is erased")},
    {610, QT_TRANSLATE_NOOP("CODASystemServices", "BlockBegin OwnerId %ls")},
    {611, QT_TRANSLATE_NOOP("CODASystemServices", "BlockEndId")},
    {612, QT_TRANSLATE_NOOP("CODASystemServices", "BlockEndId is erased")},
    {613, QT_TRANSLATE_NOOP("CODASystemServices", "BlockEnd OwnerId %ls")},
    {614, QT_TRANSLATE_NOOP("CODASystemServices", "ObjectId %ls is not an OdDbSortentsTable object")},
    {616, QT_TRANSLATE_NOOP("CODASystemServices", "\"%ls\" record name \"%ls\"")},
    {617, QT_TRANSLATE_NOOP("CODASystemServices", "Record name is empty")},
    {618, QT_TRANSLATE_NOOP("CODASystemServices", "Character(s) in record name")},
    {619, QT_TRANSLATE_NOOP("CODASystemServices", "Character(s) in record comment")},
    {620, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate record name \"%ls\"")},
    {621, QT_TRANSLATE_NOOP("CODASystemServices", "Is dependent on a Reference, but Reference SymbolRecord (%ls)")},
    {622, QT_TRANSLATE_NOOP("CODASystemServices", "Is not dependent on a Reference, but ReferenceSymbolId (%ls) is not Null")},
    {623, QT_TRANSLATE_NOOP("CODASystemServices", "Is dependent on a Reference, but ReferenceSymbolId (%ls)")},
    {624, QT_TRANSLATE_NOOP("CODASystemServices", "Is not dependent on a Reference, but ReferenceSymbolId (%ls) is valid and name has vertical bar")},
    {625, QT_TRANSLATE_NOOP("CODASystemServices", "Is dependent on a Reference, but name (%ls) has no vertical bar")},
    {629, QT_TRANSLATE_NOOP("CODASystemServices", "Non Reference-dependent record contains vertical bar.")},
    {630, QT_TRANSLATE_NOOP("CODASystemServices", "Removed dependence")},
    {631, QT_TRANSLATE_NOOP("CODASystemServices", "hasSymAttDef flag is false, but record has SymAttDefs")},
    {632, QT_TRANSLATE_NOOP("CODASystemServices", "hasSymAttDef flag is true, but record has no SymAttDefs")},
    {633, QT_TRANSLATE_NOOP("CODASystemServices", "Sheet BlockTableRecord has alerted hasSymAttDef flag")},
    {634, QT_TRANSLATE_NOOP("CODASystemServices", "Dash Count Less than 2")},
    {635, QT_TRANSLATE_NOOP("CODASystemServices", "Bad complex LineStyle element type")},
    {636, QT_TRANSLATE_NOOP("CODASystemServices", "Continuous pattern length is not zero")},
    {637, QT_TRANSLATE_NOOP("CODASystemServices", "Description unprintable")},
    {638, QT_TRANSLATE_NOOP("CODASystemServices", "Last height %g")},
    {639, QT_TRANSLATE_NOOP("CODASystemServices", "Scale factor %g not in range")},
    {640, QT_TRANSLATE_NOOP("CODASystemServices", "Text size %g not in range")},
    {641, QT_TRANSLATE_NOOP("CODASystemServices", "Viewport Id is Null")},
    {642, QT_TRANSLATE_NOOP("CODASystemServices", "Viewport Id")},
    {643, QT_TRANSLATE_NOOP("CODASystemServices", "File section \"%ls\" has invalid data")},
    {644, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown System Variable %ls")},
    {645, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown Symbol Table %ls")},
    {646, QT_TRANSLATE_NOOP("CODASystemServices", "Ignored")},
    {647, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension overrides data with group code %d")},
    {648, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension overrides")},
    {649, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension block rotation (%g)")},
    {650, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension oblique angle (%g)")},
    {651, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension text rotation (%g)")},
    {652, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension text style Id is Null")},
    {653, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension TextStyleTableRecord")},
    {654, QT_TRANSLATE_NOOP("CODASystemServices", "Annotation enabled but Id is Null")},
    {655, QT_TRANSLATE_NOOP("CODASystemServices", "Annotation disabled but Id is Not Null")},
    {656, QT_TRANSLATE_NOOP("CODASystemServices", "Disable annotation")},
    {657, QT_TRANSLATE_NOOP("CODASystemServices", "Set to Null")},
    {658, QT_TRANSLATE_NOOP("CODASystemServices", "Annotation Id %ls")},
    {659, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension Style %ls")},
    {660, QT_TRANSLATE_NOOP("CODASystemServices", "Arrow head block")},
    {661, QT_TRANSLATE_NOOP("CODASystemServices", "Height (%g)")},
    {662, QT_TRANSLATE_NOOP("CODASystemServices", "WidthFactor (%g)")},
    {663, QT_TRANSLATE_NOOP("CODASystemServices", "ObliqueAngle (%g)")},
    {664, QT_TRANSLATE_NOOP("CODASystemServices", "Text Style (%ls)")},
    {665, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension Id %ls")},
    {666, QT_TRANSLATE_NOOP("CODASystemServices", "Entity %ls in group does not have group as persistent reactor")},
    {667, QT_TRANSLATE_NOOP("CODASystemServices", "Add persistent reactor")},
    {668, QT_TRANSLATE_NOOP("CODASystemServices", "Has only %d vertices")},
    {669, QT_TRANSLATE_NOOP("CODASystemServices", "%d vertices added")},
    {670, QT_TRANSLATE_NOOP("CODASystemServices", "Layer %ls doesn't match to owner")},
    {671, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle %ls doesn't match to owner")},
    {672, QT_TRANSLATE_NOOP("CODASystemServices", "Color %d doesn't match to owner")},
    {673, QT_TRANSLATE_NOOP("CODASystemServices", "Should match to owner")},
    {674, QT_TRANSLATE_NOOP("CODASystemServices", "Curves and smooth surface type (%d)")},
    {675, QT_TRANSLATE_NOOP("CODASystemServices", "Has %d vertices, but %d bulges")},
    {676, QT_TRANSLATE_NOOP("CODASystemServices", "num bulges > num vertices")},
    {677, QT_TRANSLATE_NOOP("CODASystemServices", "Set num bulges to num vertices")},
    {678, QT_TRANSLATE_NOOP("CODASystemServices", "Has %d vertices, but %d widths")},
    {679, QT_TRANSLATE_NOOP("CODASystemServices", "num widths > num vertices")},
    {680, QT_TRANSLATE_NOOP("CODASystemServices", "Set num widths to num vertices")},
    {681, QT_TRANSLATE_NOOP("CODASystemServices", "Has %d vertices, but %d vertex identifiers")},
    {682, QT_TRANSLATE_NOOP("CODASystemServices", "num identifiers > num vertices")},
    {683, QT_TRANSLATE_NOOP("CODASystemServices", "Set num identifiers to num vertices")},
    {685, QT_TRANSLATE_NOOP("CODASystemServices", "Entry object %ls")},
    {686, QT_TRANSLATE_NOOP("CODASystemServices", "Cross references %ls in entities list")},
    {687, QT_TRANSLATE_NOOP("CODASystemServices", "Multiple entries of reference %ls")},
    {688, QT_TRANSLATE_NOOP("CODASystemServices", "Last entity %ls does not match to last reference %ls in container")},
    {689, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid use of entity %ls")},
    {690, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid subentity type %ls")},
    {691, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid vertex index")},
    {692, QT_TRANSLATE_NOOP("CODASystemServices", "Polyface Mesh has no valid faces")},
    {693, QT_TRANSLATE_NOOP("CODASystemServices", "Polyface Mesh vertex after face")},
    {694, QT_TRANSLATE_NOOP("CODASystemServices", "Polyface Mesh vertex's number")},
    {695, QT_TRANSLATE_NOOP("CODASystemServices", "Polyface Mesh face's number")},
    {696, QT_TRANSLATE_NOOP("CODASystemServices", "BlockTableRecord %ls is erased")},
    {697, QT_TRANSLATE_NOOP("CODASystemServices", "BlockTableRecord %ls")},
    {698, QT_TRANSLATE_NOOP("CODASystemServices", "BlockTableRecord %ls is missing")},
    {699, QT_TRANSLATE_NOOP("CODASystemServices", "Scale has zero component (%g %g %g)")},
    {700, QT_TRANSLATE_NOOP("CODASystemServices", "Scale must have no zero components")},
    {701, QT_TRANSLATE_NOOP("CODASystemServices", "Can't resolve Shape name \"%ls\"")},
    {702, QT_TRANSLATE_NOOP("CODASystemServices", "Shape style (font file) is not set")},
    {703, QT_TRANSLATE_NOOP("CODASystemServices", "Shape number is not set")},
    {704, QT_TRANSLATE_NOOP("CODASystemServices", "Can't get Shape name without \"%ls\"")},
    {705, QT_TRANSLATE_NOOP("CODASystemServices", "Normal direction (%g %g %g)")},
    {706, QT_TRANSLATE_NOOP("CODASystemServices", "Must be perpendicular to Major Axis")},
    {707, QT_TRANSLATE_NOOP("CODASystemServices", "Adjusted")},
    {708, QT_TRANSLATE_NOOP("CODASystemServices", "Ratio %f")},
    {709, QT_TRANSLATE_NOOP("CODASystemServices", "Start angle (%f) and end angle are equal (degenerate geometry)")},
    {710, QT_TRANSLATE_NOOP("CODASystemServices", "Control points of spline is coincident")},
    {711, QT_TRANSLATE_NOOP("CODASystemServices", "Knot vector of spline")},
    {712, QT_TRANSLATE_NOOP("CODASystemServices", "XRecord contains invalid groupcode")},
    {716, QT_TRANSLATE_NOOP("CODASystemServices", "Number of rows (%d)")},
    {717, QT_TRANSLATE_NOOP("CODASystemServices", "Number of columns (%d)")},
    {718, QT_TRANSLATE_NOOP("CODASystemServices", "Normalized")},
    {719, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid Thickness")},
    {720, QT_TRANSLATE_NOOP("CODASystemServices", "Set to 0")},
    {721, QT_TRANSLATE_NOOP("CODASystemServices", "Recover dwg file.")},
    {722, QT_TRANSLATE_NOOP("CODASystemServices", "Header section-locator")},
    {723, QT_TRANSLATE_NOOP("CODASystemServices", "Classes section-locator")},
    {724, QT_TRANSLATE_NOOP("CODASystemServices", "ObjectMap section-locator")},
    {725, QT_TRANSLATE_NOOP("CODASystemServices", "Section-locator records")},
    {726, QT_TRANSLATE_NOOP("CODASystemServices", "CRC does not match in %ls")},
    {727, QT_TRANSLATE_NOOP("CODASystemServices", "Skip")},
    {728, QT_TRANSLATE_NOOP("CODASystemServices", "%ls address %08X")},
    {729, QT_TRANSLATE_NOOP("CODASystemServices", "File too short")},
    {730, QT_TRANSLATE_NOOP("CODASystemServices", "Failed")},
    {731, QT_TRANSLATE_NOOP("CODASystemServices", "Recovery failed.")},
    {732, QT_TRANSLATE_NOOP("CODASystemServices", "Check recovered database.")},
    {733, QT_TRANSLATE_NOOP("CODASystemServices", "Handle table (ObjectMap) was reconstructed from objects.")},
    {734, QT_TRANSLATE_NOOP("CODASystemServices", "Total objects in the handle table found %d.")},
    {735, QT_TRANSLATE_NOOP("CODASystemServices", "Loaded objects %d (with errors %d). Invalid objects %d.")},
    {736, QT_TRANSLATE_NOOP("CODASystemServices", "Total errors found during recover: %d.")},
    {737, QT_TRANSLATE_NOOP("CODASystemServices", "Database header has errors")},
    {738, QT_TRANSLATE_NOOP("CODASystemServices", "Sections")},
    {739, QT_TRANSLATE_NOOP("CODASystemServices", "ObjectMap")},
    {740, QT_TRANSLATE_NOOP("CODASystemServices", "Header")},
    {741, QT_TRANSLATE_NOOP("CODASystemServices", "Second header")},
    {742, QT_TRANSLATE_NOOP("CODASystemServices", "Classes")},
    {743, QT_TRANSLATE_NOOP("CODASystemServices", "Database handseed (%ls) is less than next available handle (%ls)")},
    {744, QT_TRANSLATE_NOOP("CODASystemServices", "Object %ls")},
    {745, QT_TRANSLATE_NOOP("CODASystemServices", "ObjFreeSpace data does not match section-locator ObjFreeSpace size")},
    {746, QT_TRANSLATE_NOOP("CODASystemServices", "ObjFreeSpace section")},
    {747, QT_TRANSLATE_NOOP("CODASystemServices", "Template section")},
    {748, QT_TRANSLATE_NOOP("CODASystemServices", "Preview image")},
    {749, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown section")},
    {750, QT_TRANSLATE_NOOP("CODASystemServices", "Second header after ObjFreeSpace data")},
    {751, QT_TRANSLATE_NOOP("CODASystemServices", "Second header by address from file header (ObjFreeSpace end)")},
    {752, QT_TRANSLATE_NOOP("CODASystemServices", "Start sentinel of SecondHeader not found")},
    {753, QT_TRANSLATE_NOOP("CODASystemServices", "Resize")},
    {754, QT_TRANSLATE_NOOP("CODASystemServices", "Reconstruct")},
    {755, QT_TRANSLATE_NOOP("CODASystemServices", "ObjectMap has errors")},
    {756, QT_TRANSLATE_NOOP("CODASystemServices", "Recover")},
    {757, QT_TRANSLATE_NOOP("CODASystemServices", "Add")},
    {758, QT_TRANSLATE_NOOP("CODASystemServices", "Remains entry")},
    {759, QT_TRANSLATE_NOOP("CODASystemServices", "Class %ls is missing")},
    {760, QT_TRANSLATE_NOOP("CODASystemServices", "Add class")},
    {761, QT_TRANSLATE_NOOP("CODASystemServices", "Classes list")},
    {762, QT_TRANSLATE_NOOP("CODASystemServices", "Object %ls")},
    {763, QT_TRANSLATE_NOOP("CODASystemServices", "Object %ls has invalid offset %08X")},
    {764, QT_TRANSLATE_NOOP("CODASystemServices", "Object %ls has invalid size %d")},
    {765, QT_TRANSLATE_NOOP("CODASystemServices", "Object at address %08X has invalid size %d")},
    {766, QT_TRANSLATE_NOOP("CODASystemServices", "Object %ls has handle different from ObjectMap Handle %ls")},
    {767, QT_TRANSLATE_NOOP("CODASystemServices", "Object %ls has invalid data")},
    {768, QT_TRANSLATE_NOOP("CODASystemServices", "Record %ls is skipped")},
    {769, QT_TRANSLATE_NOOP("CODASystemServices", "Root object %ls")},
    {770, QT_TRANSLATE_NOOP("CODASystemServices", "Unable to recover root tables")},
    {771, QT_TRANSLATE_NOOP("CODASystemServices", "%ls (%ls)")},
    {772, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid class type of %ls")},
    {773, QT_TRANSLATE_NOOP("CODASystemServices", "RlineStyle Standard")},
    {774, QT_TRANSLATE_NOOP("CODASystemServices", "PrintStyle Normal")},
    {775, QT_TRANSLATE_NOOP("CODASystemServices", "Internal RegApp")},
    {776, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle"), UntranslatedSuffix, " ByBlock"},
    {777, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle"), UntranslatedSuffix, " ByLayer"},
    {778, QT_TRANSLATE_NOOP("CODASystemServices", "LineStyle Continuous")},
    {779, QT_TRANSLATE_NOOP("CODASystemServices", "LayerZero")},
    {780, QT_TRANSLATE_NOOP("CODASystemServices", "SheetMode has no Sheet")},
    {781, QT_TRANSLATE_NOOP("CODASystemServices", "ModelMode has no Sheet")},
    {782, QT_TRANSLATE_NOOP("CODASystemServices", "PaperSpace")},
    {783, QT_TRANSLATE_NOOP("CODASystemServices", "ModelSpace")},
    {784, QT_TRANSLATE_NOOP("CODASystemServices", "Unable to recover address of section %ls")},
    {785, QT_TRANSLATE_NOOP("CODASystemServices", "GrData of entity %ls has invalid length %d")},
    {786, QT_TRANSLATE_NOOP("CODASystemServices", "Can't restore %ls from Proxy")},
    {787, QT_TRANSLATE_NOOP("CODASystemServices", "Empty proxy entity %ls")},
    {789, QT_TRANSLATE_NOOP("CODASystemServices", "File header has errors")},
    {790, QT_TRANSLATE_NOOP("CODASystemServices", "Second file header has errors")},
    {791, QT_TRANSLATE_NOOP("CODASystemServices", "Table %ls records section has error(s)")},
    {792, QT_TRANSLATE_NOOP("CODASystemServices", "%ls record (index = %d) has error: %ls")},
    {793, QT_TRANSLATE_NOOP("CODASystemServices", "Load entity %ls on address %X error")},
    {794, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate or invalid handle %ls")},
    {795, QT_TRANSLATE_NOOP("CODASystemServices", "Invalid record index %d")},
    {796, QT_TRANSLATE_NOOP("CODASystemServices", "Dimension block missing. %ls will be removed.")},
    {797, QT_TRANSLATE_NOOP("CODASystemServices", "Unknown DXF file version. Trying to treat as R12.")},
    {798, QT_TRANSLATE_NOOP("CODASystemServices", "Module %ls has incompatible version")},
    {799, QT_TRANSLATE_NOOP("CODASystemServices", "Error unloading module \"%ls\"\nOdError: %ls")},
    {800, QT_TRANSLATE_NOOP("CODASystemServices", "Object of class %ls can't be cast to %ls.")},
    {801, QT_TRANSLATE_NOOP("CODASystemServices", "SheetMode view \"%ls\" has LensLength value other than 50.0 (%g). Other applications crash on such dxf files. It will be saved as 50.0.")},
    {802, QT_TRANSLATE_NOOP("CODASystemServices", "Code page conversion is impossible because conversion table for \"%ls\" is missing.")},
    {803, QT_TRANSLATE_NOOP("CODASystemServices", "Table Style (%ls)")},
    {804, QT_TRANSLATE_NOOP("CODASystemServices", "Check Failed")},
    {805, QT_TRANSLATE_NOOP("CODASystemServices", "Reference to block %ls is cyclic")},
    {806, QT_TRANSLATE_NOOP("CODASystemServices", "Database current: %ls")},
    {807, QT_TRANSLATE_NOOP("CODASystemServices", "Requires an integer between %d and %d.")},
    {808, QT_TRANSLATE_NOOP("CODASystemServices", "Requires a real between %g and %g.")},
    {809, QT_TRANSLATE_NOOP("CODASystemServices", "Requires %d or %d only.")},
    {811, QT_TRANSLATE_NOOP("CODASystemServices", "Command canceled.")},
    {812, QT_TRANSLATE_NOOP("CODASystemServices", "*Cancel*")},
    {813, QT_TRANSLATE_NOOP("CODASystemServices", "Saving to %ls ... ")},
    {814, QT_TRANSLATE_NOOP("CODASystemServices", "Checking...")},
    {815, QT_TRANSLATE_NOOP("CODASystemServices", "Pre-Loading R14 DWG file...")},
    {816, QT_TRANSLATE_NOOP("CODASystemServices", "Loading Handles...")},
    {817, QT_TRANSLATE_NOOP("CODASystemServices", "Loading DWG file...")},
    {818, QT_TRANSLATE_NOOP("CODASystemServices", "Loading from %ls ...")},
    {819, QT_TRANSLATE_NOOP("CODASystemServices", "Recovering DWG file...")},
    {820, QT_TRANSLATE_NOOP("CODASystemServices", "Recovering file header...")},
    {821, QT_TRANSLATE_NOOP("CODASystemServices", "Recovering objects...")},
    {822, QT_TRANSLATE_NOOP("CODASystemServices", "Loading Object Map from Objects...")},
    {823, QT_TRANSLATE_NOOP("CODASystemServices", "Loading Object Map...")},
    {824, QT_TRANSLATE_NOOP("CODASystemServices", "Loading DXF file...")},
    {825, QT_TRANSLATE_NOOP("CODASystemServices", "Resolving header round trip...")},
    {826, QT_TRANSLATE_NOOP("CODASystemServices", "Undoing conversion")},
    {827, QT_TRANSLATE_NOOP("CODASystemServices", "Database conversion : ")},
    {828, QT_TRANSLATE_NOOP("CODASystemServices", "Cannot set %s to that value.")},
    {829, QT_TRANSLATE_NOOP("CODASystemServices", "Duplicate ownership of reference %ls")},
    {833, QT_TRANSLATE_NOOP("CODASystemServices", "Font %ls substituted by %ls")},
    {834, QT_TRANSLATE_NOOP("CODASystemServices", "Font substitution path is %ls")},
    {837, QT_TRANSLATE_NOOP("CODASystemServices", "Modeling operation error:\n%ls")},
};
// clang-format on

const Entry* EntryOf(unsigned int code)
{
    // A local static, so the table is filled on the first call and only once, even when several
    // threads make that first call together. The rows stay where they are in kEntries; this array
    // just holds pointers to them, which turns a search through several hundred rows into a single
    // index step.
    static const std::array<const Entry*, CHmResultMessages::kCodeCount> byCode = [] {
        // The empty braces set all the pointers to null, and codes without a row keep that null.
        // Codes 150, 175 and 294 are such gaps, and so is the whole run from 319 to 446. Without
        // the braces, the gaps would hold indeterminate pointers.
        std::array<const Entry*, CHmResultMessages::kCodeCount> table{};
        // Rows are placed by their code and not by their position, so the lookup does not depend
        // on the order of kEntries. The loop variable has to be a reference: the address stored
        // must be that of the row itself, and a copy would be gone after each pass.
        for (const Entry& entry : kEntries)
            table[entry.code] = &entry;
        return table;
    }();
    // This is the range check for codes that come from callers. The parameter is unsigned, so a
    // negative number passed as a code arrives as a huge value and fails the same test. Null means
    // either a gap or a code past the end; SourceText, which has to tell the two apart, compares
    // with kCodeCount itself.
    return code < byCode.size() ? byCode[code] : nullptr;
}

// Puts the fixed words in place of the markers. QString::arg replaces the lowest-numbered marker
// left in the text, wherever it stands, so the first call fills %1 and the second %2 even when a
// translation puts %2 first. Conversions such as %ls and %d are not markers to it, as a marker has
// a number behind the percent sign, and they pass through untouched for Format to fill.
QString FillWords(QString text, const Entry& entry)
{
    // Code 469 goes from: LineStyle %1 has invalid name "%ls" to: LineStyle ByBlock has invalid
    // name "%ls". The words in the table hold no percent sign, so filling one in cannot create a
    // new marker or conversion.
    text = text.arg(QLatin1String(entry.word1));
    // Code 524 has both words: "Not 1..255, %1, or %2" has become "Not 1..255, ByBlock, or %2" by
    // now, and this call gives "Not 1..255, ByBlock, or ByLayer". The test keeps rows with one
    // word away from a second arg call, which would find no marker and make Qt print a warning.
    if (entry.word2)
        text = text.arg(QLatin1String(entry.word2));
    return text;
}

// Asks whether a translation kept each marker its row has a word for. This has to be known before
// FillWords runs, because arg goes by the lowest number present and not by %1 as such. If a
// translation of code 526 had lost %1, ByLayer would land in the place meant for ByBlock, and
// ByBlock would find no marker at all.
bool HasPlaceholders(const QString& text, const Entry& entry)
{
    // The second marker counts only for rows that have a word2: for code 549 a translation with %1
    // alone passes, for code 526 it fails. The order of the markers is not looked at, since
    // FillWords copes with either order and languages may need to swap them.
    return text.contains(QLatin1String("%1")) && (!entry.word2 || text.contains(QLatin1String("%2")));
}

// Builds the message from the table alone, with the fixed words or the suffix in place and the
// conversions still open. Text needs it twice: as the measure for the conversions of the
// translation, and as the message itself when the translation is not used. It must therefore treat
// each kind in the same way as TranslationOf does, apart from the language.
QString SourceOf(const Entry& entry)
{
    // The literal is decoded as UTF-8, the same way Qt decodes a source text it hands back for
    // want of a translation. The two results are thus the same text when nothing was translated.
    const QString text = QString::fromUtf8(entry.text);
    switch (entry.kind) {
    // Filled without the check that TranslationOf makes first. The markers here come from the
    // table, side by side with the words, so they agree as long as the row itself is right; a
    // translation comes from elsewhere and gives no such assurance.
    case FixedWords:
        return FillWords(text, entry);
    case UntranslatedSuffix:
        return text + QLatin1String(entry.word1);
    // Both kinds take the text as it stands. They are named instead of being left to a default, so
    // a compiler that checks switches over enums can report a kind that was added later and has no
    // case here.
    case Translated:
    case Untranslated:
        break;
    }
    return text;
}

// The translation, or null text when there is none to use.
QString TranslationOf(const Entry& entry)
{
    // Leaves before Qt is asked, so a translation that happens to exist for the same words is not
    // used either. The null string is the sign for Text to take the source; an empty but non-null
    // string would not be that sign.
    if (entry.kind == Untranslated)
        return QString();
    // The key is the bare text of the row, with %1 still in it and without the suffix, because
    // that is what QT_TRANSLATE_NOOP marks for the translators. Filling in the words first would
    // ask for a text that no translation was made for. When Qt finds none it returns the source
    // text and not null, so an untranslated message passes through the steps below just as a
    // translated one does.
    const QString translated = QCoreApplication::translate(kContext, entry.text);
    switch (entry.kind) {
    case FixedWords:
        // A translation that lost a marker is given up as a whole, as the message would lack the
        // word that matters. Codes 470 and 472 show why: they have the same source text and so
        // share one translation, and only the filled-in word tells ByBlock from ByLayer. The null
        // string returned here makes Text show the source, which has its word.
        return HasPlaceholders(translated, entry) ? FillWords(translated, entry) : QString();
    case UntranslatedSuffix:
        // The suffix goes behind the translated part whatever the language. Codes 776 and 777
        // share the one key "LineStyle", so a single translation serves both, and the suffix alone
        // makes them different messages.
        return translated + QLatin1String(entry.word1);
    // Untranslated has already returned at the top and cannot reach this point; it is listed so
    // that the switch names all the kinds. Translated needs no further work, and its text goes out
    // as Qt gave it.
    case Translated:
    case Untranslated:
        break;
    }
    return translated;
}

// The length modifiers a conversion can carry, as Conversions reads them. They matter here only
// for the type of the argument and not for the look of the output. Several of them lead to the
// same kind in the end: None, Char and Short all mean an int for the integer letters. For the
// lower-case string letter, Long and Wide mean the same thing.
enum class Length { None, Char, Short, Long, LongLong, LongDouble, Size, PtrDiff, IntMax, Wide };

// The characters allowed directly behind the percent sign: the five standard flags and the
// apostrophe, which some libraries use to group digits. The zero counts as a flag and not as part
// of the width, so in %08X the 0 is taken here and the 8 afterwards. Because the blank is a flag
// too, a translation with a single percent sign in "100% done" reads as a conversion with the
// letter d; it adds an int to the list, and the source is shown instead.
bool IsFlag(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(' ')
        || c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('\'');
}

// Names the argument type of an integer conversion from its length modifier. The names serve only
// to be compared with each other. Whether the value is signed is not part of them, so %d and %u
// may stand for each other in a translation. %d and %ld may not: long can be wider than int, and
// reading one as the other would take the wrong amount from the argument list.
QString IntegerKind(Length length)
{
    switch (length) {
    case Length::Long: return QStringLiteral("long");
    case Length::LongLong:
    case Length::LongDouble: return QStringLiteral("longlong");
    case Length::Size:
    // The two types are signed and unsigned counterparts of the same width on the usual platforms,
    // so %zu and %td are allowed to match each other.
    case Length::PtrDiff: return QStringLiteral("size");
    case Length::IntMax: return QStringLiteral("intmax");
    // Takes in None, Char, Short and Wide. A char or short is widened to int when it is passed as
    // a variable argument, so %hd and %d read the same thing from the list. The I32 prefix ends
    // here as well, since Conversions leaves the length at None for it.
    default: return QStringLiteral("int");
    }
}

} // namespace

// True exactly for the codes that have a row in the table. A code past the end gives false,
// although SourceText has a fallback text for it, so whether a code is known has to be asked here;
// a non-empty text does not prove it.
bool CHmResultMessages::HasText(unsigned int code)
{
    return EntryOf(code) != nullptr;
}

// Has three outcomes: the fallback for a code past the end, the text of the row, and a null string
// for a gap in the table. Code 150 therefore gives no text at all, while a code equal to
// kCodeCount gives the fallback. Translations play no part, so the result is the same in all
// languages.
QString CHmResultMessages::SourceText(unsigned int code)
{
    // Tested here and not left to EntryOf, which gives null for this case and for a gap alike. The
    // %u stays open because the method returns formats and not finished messages. Format does not
    // use this text for such a code; it has its own branch that writes the number in.
    if (code >= kCodeCount)
        return QStringLiteral("Unknown message (code: %u)");
    const Entry* entry = EntryOf(code);
    return entry ? SourceOf(*entry) : QString();
}

// Chooses between the translation and the source. Whichever is returned, its conversions agree
// with those of the source in number, order and kind, so a caller who passes arguments can go by
// the table and need not know which language is in use.
QString CHmResultMessages::Text(unsigned int code)
{
    const Entry* entry = EntryOf(code);
    // Without a row there is nothing to translate, and SourceText already settles both cases: the
    // fallback past the end and a null string for a gap. The return also protects the dereferences
    // that follow.
    if (!entry)
        return SourceText(code);
    // Built even when the translation is going to be used, because its conversions are what the
    // translation is measured against. The words are already filled in on both sides. An unfilled
    // %1 would upset the comparison, as Conversions would read the 1 as a width and the next
    // character as the letter of a conversion.
    const QString source = SourceOf(*entry);
    // Judged by the test that follows. For code 528 the source "%ls - %d" gives the list wstr,
    // int; a translation turned round to "%d - %ls" gives int, wstr and is not used, as the
    // formatter would take a number for a pointer. A dropped or an added conversion fails in the
    // same way. Moving plain words around the conversions does no harm.
    const QString translated = TranslationOf(*entry);
    // The arguments are filled in after translation: a translation that would
    // read them differently is not used.
    if (translated.isNull() || Conversions(translated) != Conversions(source))
        return source;
    return translated;
}

// Produces the finished message by filling the arguments into the text chosen by Text. The
// arguments have to fit the source text of the code in number, order and type. That cannot be
// checked at run time, because a variable argument list carries no types; the comparison in Text
// only makes sure that the translation does not ask for anything else.
OdString CHmResultMessages::Format(unsigned int code, va_list* argList)
{
    // A code past the end has no text the arguments could belong to, so argList is left unread and
    // the number of the code is written instead. %u fits, as code is an unsigned int.
    if (code >= kCodeCount)
        return CHmString().format("Unknown message (code: %u)", code);
    // The utf16() call further down returns a pointer into this string, so the string has to stay
    // alive and unchanged until vformat is done with it.
    const QString text = Text(code);
    // A null pointer asks for the text as it is, with conversions such as %ls still in it. This is
    // not the same as passing a list with nothing in it: a message with conversions would then
    // read arguments that nobody supplied. A caller without arguments should therefore pass null.
    if (!argList)
        return text;
    CHmString formatted;
    va_list copy;
    // Formatting reads the arguments off the list it is given, and afterwards that list can no
    // longer be relied on. Working on a copy leaves the caller's list as it was, so the caller may
    // read it again, for example to format the same arguments a second time.
    va_copy(copy, *argList);
    // utf16() gives the text as 16-bit units with a closing zero, and the cast lets them be read
    // as OdChar without any conversion. This holds only while OdChar is a 16-bit type; with a
    // wider one, neighbouring characters would run together.
    formatted.vformat(reinterpret_cast<const OdChar*>(text.utf16()), copy);
    // A list made with va_copy has to be ended in the same function, before it returns. Only the
    // copy is ended here; ending the original is left to the caller.
    va_end(copy);
    return formatted;
}

// Reads conversions exactly as the library's formatter does (OdString.h), so
// that equal lists mean equal arguments.
QStringList CHmResultMessages::Conversions(const QString& format)
{
    // Gets one name for each argument the format takes, in the order in which they are taken. A
    // star for the width or the precision takes an argument of its own, so one conversion can add
    // up to three names: %-*.*f gives int, int, double. Plain text, flags and widths in digits add
    // nothing, so a translation is free to change those.
    QStringList kinds;
    const qsizetype n = format.size();
    // The one reading position, shared by the loop and by next. Each step leaves it on the first
    // character not yet read, so the steps have to stand in the order in which a conversion is
    // written: flags, width, precision, length and letter.
    qsizetype i = 0;
    // Takes the expected character if it comes next and tells whether it did; otherwise the
    // position stays where it is. It can thus be used as a question and as a step in one, and
    // alternatives can be tried one after the other. At the end of the text it answers false to
    // any character, so the places that call it need no range check of their own.
    auto next = [&](char16_t expected) {
        if (i < n && format.at(i).unicode() == expected) {
            ++i;
            return true;
        }
        return false;
    };
    // Each pass reads at least one character, so the loop ends for malformed text too. For code
    // 728, "%ls address %08X", one pass reads the sign, l as the length and s as the letter, and
    // adds wstr. The passes over the plain text add nothing. The last one reads 0 as a flag, 8 as
    // the width and X as the letter, and adds int, which makes the list wstr, int.
    while (i < n) {
        // The position moves on whatever the character is. In the steps below it therefore stands
        // directly behind the percent sign, and plain text is passed over one character at a time.
        if (format.at(i++) != QLatin1Char('%'))
            continue;
        // A doubled sign prints a single one and takes no argument, so "50%% of %d" gives just
        // int. It has to be caught before the other steps, or the second sign would be taken for
        // the letter of a conversion and be listed as an unknown one.
        if (next(u'%'))
            continue;
        // Flags may come in any number and in any order. They change how a value is printed and
        // not its type, so nothing is noted for them: %-5d and %d count as equal.
        while (i < n && IsFlag(format.at(i)))
            ++i;
        // A star takes the width from the arguments, as an int that comes before the value itself,
        // which is why it is listed first. A width in digits is part of the format, takes no
        // argument and is only skipped.
        if (next(u'*'))
            kinds << QStringLiteral("int");
        else
            while (i < n && format.at(i).isDigit())
                ++i;
        // The precision follows the same pattern as the width, behind a dot: %.2f gives double
        // alone, while %.*f gives int, double. The digits may also be missing, as in %.f, and then
        // the inner loop has nothing to skip.
        if (next(u'.')) {
            if (next(u'*'))
                kinds << QStringLiteral("int");
            else
                while (i < n && format.at(i).isDigit())
                    ++i;
        }
        // Stays None when no modifier follows. None of the characters tried below is also a letter
        // of the switch, so reading a modifier cannot swallow the conversion itself. At most one
        // modifier is read: in %lhd the h would be left over and be taken for the letter, which
        // gives an unknown conversion.
        Length length = Length::None;
        if (next(u'h')) {
            // The first h has already been taken by the condition, so this asks about a second
            // one. For integers neither changes the kind, but the characters have to be read all
            // the same, or h would be taken for the letter of the conversion.
            length = next(u'h') ? Length::Char : Length::Short;
        } else if (next(u'l')) {
            // Works like the pair for h. What a single l means depends on the letter behind it:
            // %ld reads a long and %ls a wide string, while %lf reads a double just as %f does.
            length = next(u'l') ? Length::LongLong : Length::Long;
        } else if (next(u'q')) {
            // Another spelling of ll, so %qd and %lld come out as the same kind.
            length = Length::LongLong;
        } else if (next(u'L')) {
            // Used with both families of letters. With a floating-point letter it gives
            // longdouble; with an integer letter IntegerKind turns it into longlong, so %Ld
            // matches %lld.
            length = Length::LongDouble;
        } else if (next(u'z')) {
            length = Length::Size;
        } else if (next(u'j')) {
            length = Length::IntMax;
        } else if (next(u't')) {
            length = Length::PtrDiff;
        } else if (next(u'w')) {
            // Counts for strings only, where %ws is a wide string like %ls. With an integer letter
            // it falls under the default of IntegerKind and gives int.
            length = Length::Wide;
        } else if (next(u'I')) {
            if (next(u'6')) {
                // The 4 is taken if it is there, and the answer is not needed, because the 6 has
                // already decided the length. In %I64d the position then stands on the d, and the
                // kind is longlong, as it is for %lld.
                next(u'4');
                length = Length::LongLong;
            } else if (next(u'3')) {
                // The length is left at None on purpose of its meaning: 32 bits are an int, so
                // %I32d and %d give the same kind. The 2 still has to be read, or it would be
                // taken for the letter of the conversion.
                next(u'2');
            } else {
                length = Length::Size;
            }
        }
        // The text broke off inside a conversion, as in a translation that ends with a single
        // percent sign. The bare question mark is a name that no complete conversion gives, so
        // such a translation differs from a well-formed source and is not used. The check also
        // keeps the next step from reading past the end. The break leaves the outer loop, since
        // there is nothing more to read.
        if (i >= n) {
            kinds << QStringLiteral("?");
            break;
        }
        // Taking the letter completes the conversion, and the next pass goes on with whatever
        // follows as plain text: in "%ds" the s is not part of the conversion. The position is
        // known to be inside the text here because of the check above.
        const char16_t conversion = format.at(i++).unicode();
        switch (conversion) {
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            // The integer letters share one kind for a given length, whether they print decimal,
            // octal or hexadecimal. A translation of code 511 could thus write %d in place of %#x
            // and still be accepted. The length does make a difference: %x gives int and %lx gives
            // long.
            kinds << IntegerKind(length);
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // A float is widened to double when it is passed as a variable argument, so anything
            // without L reads a double. Code 503 with %g gives double, and a translation with %f
            // or %.2f in its place would match. A long double may have another size, so it has a
            // name of its own.
            kinds << (length == Length::LongDouble ? QStringLiteral("longdouble") : QStringLiteral("double"));
            break;
        case u'c':
        case u'C':
            // A character is widened to int on its way through a variable argument list, so it
            // gets the same name as a plain integer, and %c and %d count as equal.
            kinds << QStringLiteral("int");
            break;
        case u's':
        case u'S':
            // Tells apart the two kinds of string an argument can point to: wide characters for
            // %S, %ls and %ws, narrow ones for %s and %hs. They must not replace each other,
            // because the formatter would walk the string with the wrong character size. Code 644
            // has %ls and gives wstr, code 828 has %s and gives str, and a translation that swaps
            // one form for the other is not used.
            kinds << (conversion == u'S' || length == Length::Long || length == Length::Wide
                          ? QStringLiteral("wstr")
                          : QStringLiteral("str"));
            break;
        case u'p':
            // Has a name of its own and so matches neither the strings, which the formatter would
            // follow to read their characters, nor an integer that may happen to have the same
            // size.
            kinds << QStringLiteral("ptr");
            break;
        case u'n':
            // This conversion prints nothing; it takes a pointer through which the number of
            // characters written so far is stored. With a name of its own it matches only another
            // %n, so a translation cannot have one where the source has a number or a string.
            kinds << QStringLiteral("count");
            break;
        default:
            // An unknown letter is noted along with the question mark, so it neither goes
            // unnoticed nor matches a different letter: %k gives ?k. If both texts hold the same
            // unknown letter, the lists are still equal and the translation is kept.
            kinds << QLatin1Char('?') + QChar(conversion);
            break;
        }
    }
    // Empty for a text without conversions, such as that of code 0. Two empty lists are equal, so
    // plain messages pass the comparison in Text, while a translation that brings in a conversion
    // of its own does not.
    return kinds;
}
