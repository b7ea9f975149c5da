#pragma once

// The mark a point recalled with Up or Down at a point prompt gets in the
// view: a cross in a ring at the point, so the user sees where the recalled
// value lies before taking it. It goes when the prompt ends or when a recall
// answers no point.

#include "drawing/OdGe.h"
#include "kernel/CHmTracker.h"

#include <QPointer>

class CHmDocument;
class CHmInputPointManagerImpl;

class CHmRecalledPointMark : public CHmTracker
{
public:
    CHmRecalledPointMark() = default;
    ~CHmRecalledPointMark() override;
    CHmRecalledPointMark(const CHmRecalledPointMark&) = delete;
    CHmRecalledPointMark& operator=(const CHmRecalledPointMark&) = delete;

    // Marks the point in the document's view; null takes the mark away.
    void Show(CHmDocument* document, const OdGePoint3d* point);
    void Hide();
    bool IsShown() const { return m_shown; }

    void Update(CHmHitTestInfo& info) override;
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmRecalledPointMark"); }

    // Pixels from the mark's centre to the end of its arms.
    static constexpr double kHalfSize = 7.0;

private:
    void Detach();

    QPointer<CHmInputPointManagerImpl> m_manager;
    CHmDocument* m_document = nullptr;
    OdGePoint3d m_point;
    bool m_shown = false;
};
