#pragma once

// Lays out a paragraph text: its inline codes read (paragraphs with their
// alignment and indents, heights, colours, bold and italic fonts, under- and
// overlines, stacked fractions, groups, special characters; codes it does
// not know are dropped, never shown), its words wrapped to the box width,
// its lines flowed into its columns and placed by the attachment point. The
// result is runs of characters of one look each, placed in the text's own
// frame: x along the lines, y up, the attachment point at the origin,
// lengths in drawing units. Advances come from CHmTextShape, in the face
// given (the text style's) and those the text's font codes name.

#include <QString>

#include <cstdint>
#include <vector>

class CHmMTextLayout
{
public:
    struct Run
    {
        QString text;
        double x = 0.0;        // start of the run on its baseline
        double y = 0.0;        // the baseline
        double height = 0.0;   // capital height
        int colour = -1;       // a palette colour the text asks for; -1: the entity's
        uint32_t trueColour = 0; // 0xRRGGBB with the top bit set when the text asks for one
        bool underline = false;
        bool overline = false;
        bool bold = false;     // of a bold face
        bool italic = false;   // of an italic face
        uint16_t face = 0;     // the face it is shaped in (CHmTextShape's number)
        double width = 0.0;    // the run's advance
        // A rule from the run's start on its baseline to its end at its
        // height: the slash of a diagonal fraction.
        bool slash = false;
    };

    struct Box
    {
        double left = 0.0;
        double bottom = 0.0;
        double right = 0.0;
        double top = 0.0;
    };

    // A text's columns: count columns of width, gutter apart, side by side
    // (count 0: as many as the text fills). A column holds lines down to its
    // height (heights[k], the last one given for the columns after it;
    // none: as deep as its lines go), then the text flows on in the next; a
    // column break (\N) starts the next one anyway. The text starts in
    // column first (a column of a set held by a text of its own).
    struct Columns
    {
        int count = 0;
        double width = 0.0;
        double gutter = 0.0;
        std::vector<double> heights;
        int first = 0;
    };

    // attachment: 1 top left .. 9 bottom right, by rows; boxWidth 0: no
    // wrapping; spacing: the line spacing factor. columns: null or none
    // for a text in one column. columnBoxes: the box of each column, as
    // wide as the column (the text's width, or its widest line where it
    // has none) and as deep as its height or its lines.
    static std::vector<Run> Layout(const QString& contents, double height, double boxWidth, int attachment,
                                   double spacing, Box* box = nullptr, const Columns* columns = nullptr,
                                   std::vector<Box>* columnBoxes = nullptr, uint16_t face = 0);
};
