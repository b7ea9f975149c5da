/*
 * Installs the event filter before registering the parts factory by address, and the destructor
 * unregisters that factory before the members are destroyed.
 */
#include "input/CHmInputProcessing.h"

#include "input/CHmUserIOImpl.h"

std::unique_ptr<CHmUserIO> CHmInputPartsFactory::CreateUserIO(CHmDocument& document)
{
    return std::make_unique<CHmUserIOImpl>(&document);
}

CHmInputProcessing::CHmInputProcessing()
{
    m_filter.Install();
    AddHmDocumentPartsFactory(&m_parts);
}

CHmInputProcessing::~CHmInputProcessing()
{
    RemoveHmDocumentPartsFactory(&m_parts);
}
