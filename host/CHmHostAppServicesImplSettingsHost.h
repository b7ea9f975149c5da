#pragma once

// A settings host that answers the settings layer's application variables
// from the host-application services and plugs the services' profile load
// and save into the profile manager: the program installs it, or a host of
// its own derived from it, at start-up.

#include "host/CHmHostAppServicesImpl.h"

#include "settings/CHmProfileManagerSettingsHost.h"

class CHmHostAppServicesSettingsHost : public CHmProfileManagerSettingsHost
{
public:
    // Both borrowed; they must outlive the host.
    CHmHostAppServicesSettingsHost(CHmProfileManagerImpl& manager, CHmHostAppServicesImpl& services)
        : CHmProfileManagerSettingsHost(manager), m_services(services)
    {
    }

    void LoadAppSysVars(CHmSettingsImpl& settings) override { m_services.LoadAppSysVars(settings); }
    void SaveAppSysVars(CHmSettingsImpl& settings) override { m_services.SaveAppSysVars(settings); }

    int GetLanguage() override { return m_services.getLANGUAGE(); }
    CHmString GetAutoSavePath() override { return m_services.getSAVEFILEPATH(); }
    // A path that names no existing folder raises OdError_InvalidSysvarValue.
    void SetAutoSavePath(const CHmString& path) override { m_services.setSAVEFILEPATH(path); }
    CHmString GetXLoadPath() override { return m_services.getXLOADPATH(); }
    void SetXLoadPath(const CHmString& path) override { m_services.setXLOADPATH(path); }
    CHmString GetMyDocumentsPrefix() override { return m_services.getMYDOCUMENTSPREFIX(); }
    CHmString GetNewDrawingTemplate() override { return m_services.getZMTEMPLATE(); }

    CHmHostAppServicesImpl& GetHostAppServices() { return m_services; }

private:
    CHmHostAppServicesImpl& m_services;
};
