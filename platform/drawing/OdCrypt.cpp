#include "drawing/OdCrypt.h"

#include "drawing/OdRxClass.h"

OdRxClass* OdCrypt::desc()
{
    // An interface class of the library: it exists as soon as anyone asks for
    // it, so a host can register its service without an initialisation step.
    static OdRxClass* const registered = [] {
        if (OdRxClass* existing = odrxFindClass(OdString(u"OdCrypt")))
            return existing;
        return newOdRxClass(OdString(u"OdCrypt"), OdRxObject::desc());
    }();
    return registered;
}

OdRxClass* OdCrypt::isA() const
{
    return desc();
}

OdSmartPtr<OdCrypt> OdCrypt::cast(const OdRxObject* object)
{
    return odrxCastTo<OdCrypt>(object);
}
