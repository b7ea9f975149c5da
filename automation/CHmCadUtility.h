#pragma once

// The Utility object of a Document: geometry without the user (a polar
// point, the angle of a vector from the X axis, points between the world,
// user, display and object coordinate systems of the Document's own
// drawing), numbers to and from unit texts, and requests to the user at the
// command line of that drawing. A request returns when the user answered:
// S_OK with the value, S_FALSE when a keyword was typed (GetInput then gives
// it) or Enter ended it, E_ABORT when the user cancelled.

#include "dispatch/CHmDispatch.h"

class CHmDocument;
class CHmUserIOImpl;
class OdDbDatabase;

// The coordinate systems of TranslateCoordinates.
enum CHmCadCoordinateSystem : int32_t
{
    acWorld = 0,
    acUCS = 1,
    acDisplayDCS = 2,
    acPaperSpaceDCS = 3,
    acOCS = 4
};

class CHmCadUtility : public CHmDispatch
{
public:
    CHmCadUtility() = default;
    const CHmMemberTable& Members() const override;

    void SetDocument(CHmDocument* document) { m_document = document; }
    void SetApplicationSource(std::function<HRESULT(CHmDispatchPtr*)> source) { m_application = std::move(source); }

    HRESULT AngleToReal(const QString& angle, int32_t unit, double* value);
    HRESULT AngleToString(double angle, int32_t unit, int32_t precision, QString* text);
    HRESULT DistanceToReal(const QString& distance, int32_t unit, double* value);
    HRESULT RealToString(double value, int32_t unit, int32_t precision, QString* text);
    HRESULT TranslateCoordinates(const CHmDispVariant& point, int32_t from, int32_t to, int32_t displacement,
                                 const CHmDispVariant& normal, CHmDispVariant* result);
    HRESULT InitializeUserInput(int32_t bits, const CHmDispVariant& keywords);
    HRESULT GetInteger(const CHmDispVariant& prompt, int32_t* value);
    HRESULT GetReal(const CHmDispVariant& prompt, double* value);
    HRESULT GetInput(QString* text);
    HRESULT GetKeyword(const CHmDispVariant& prompt, QString* keyword);
    HRESULT GetString(int32_t hasSpaces, const CHmDispVariant& prompt, QString* text);
    HRESULT GetAngle(const CHmDispVariant& base, const CHmDispVariant& prompt, double* angle);
    HRESULT AngleFromXAxis(const CHmDispVariant& start, const CHmDispVariant& end, double* angle);
    HRESULT GetCorner(const CHmDispVariant& base, const CHmDispVariant& prompt, CHmDispVariant* corner);
    HRESULT GetDistance(const CHmDispVariant& base, const CHmDispVariant& prompt, double* distance);
    HRESULT GetOrientation(const CHmDispVariant& base, const CHmDispVariant& prompt, double* angle);
    HRESULT GetPoint(const CHmDispVariant& base, const CHmDispVariant& prompt, CHmDispVariant* point);
    HRESULT PolarPoint(const CHmDispVariant& point, double angle, double distance, CHmDispVariant* result);
    HRESULT Prompt(const QString& message);
    HRESULT get_Application(CHmDispatchPtr* application);

    // CHmCadUtilityMore.cpp. CreateTypedArray: the values, or the elements of
    // one array given, as a new array of VT_I2, VT_BOOL, VT_I4, VT_R4 or VT_R8.
    HRESULT CreateTypedArray(int32_t type, const CHmDispArgs& values, CHmDispVariant* array);
    // One entity the user picks: [object, picked point]. E_ABORT when the
    // user cancelled, E_FAIL when nothing was hit.
    HRESULT GetEntity(const CHmDispVariant& prompt, CHmDispVariant* picked);
    static void AddMoreMembers(CHmMemberTable& members);

private:
    ~CHmCadUtility() override = default;

    // The frame of every member: E_FAIL while unbound or when the drawing
    // library raises an error.
    HRESULT Bound(const std::function<HRESULT(OdDbDatabase&)>& body) const;
    // The same for a request to the user: E_INVALIDARG for a prompt that is
    // no text, E_FAIL without a user-input object.
    HRESULT Ask(const CHmDispVariant& prompt, const std::function<int(CHmUserIOImpl&, const QString&)>& request);

    CHmDocument* m_document = nullptr;
    std::function<HRESULT(CHmDispatchPtr*)> m_application;
};
