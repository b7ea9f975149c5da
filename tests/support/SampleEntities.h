#pragma once

// Entities of the common kinds for tests that need thousands of them: the
// i-th entity of a kind differs a little from its neighbours, so a change
// that lands on the wrong entity shows in what is saved.

#include "drawing/OdDbArc.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"

#include <QString>

enum class SampleKind { Line, Circle, Arc, Text, Polyline, Point, Ellipse };

inline constexpr int kSampleKindCount = 7;

inline OdDbEntityPtr MakeSampleEntity(SampleKind kind, int i)
{
    switch (kind) {
    case SampleKind::Line: {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(i, 0, 0));
        line->setEndPoint(OdGePoint3d(i, 5, 1));
        return line;
    }
    case SampleKind::Circle: {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(1.0 + i);
        return circle;
    }
    case SampleKind::Arc: {
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setRadius(2.0);
        arc->setStartAngle(0.25);
        arc->setEndAngle(2.5);
        return arc;
    }
    case SampleKind::Text: {
        OdDbTextPtr text = OdDbText::createObject();
        text->setTextString(OdString(QStringLiteral("T%1").arg(i)));
        return text;
    }
    case SampleKind::Polyline: {
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        polyline->addVertexAt(0, OdGePoint2d(0, 0), 0.5);
        polyline->addVertexAt(1, OdGePoint2d(i, 2));
        return polyline;
    }
    case SampleKind::Point: {
        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(OdGePoint3d(i, 1, 2));
        return point;
    }
    case SampleKind::Ellipse: {
        OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
        ellipse->set(OdGePoint3d(i, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(3, 0, 0), 0.5);
        return ellipse;
    }
    }
    return OdDbEntityPtr();
}

// The kinds in turn: entity i is of kind i modulo their number.
inline OdDbEntityPtr MakeSampleEntity(int i)
{
    return MakeSampleEntity(static_cast<SampleKind>(i % kSampleKindCount), i);
}
