/*
 * Defines the run-time class members of the abstract record kinds, each entry naming the class and
 * its direct base.
 */
#include "kernel/CHmActionRecord.h"

#include "drawing/OdRxClass.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmActionRecord, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(CHmUserCommand, CHmActionRecord)
ODRX_DEFINE_ABSTRACT_MEMBERS(CHmUserInteraction, CHmActionRecord)
ODRX_DEFINE_ABSTRACT_MEMBERS(CHmUserSelection, CHmActionRecord)
ODRX_DEFINE_ABSTRACT_MEMBERS(CHmPropertyChanged, CHmActionRecord)
