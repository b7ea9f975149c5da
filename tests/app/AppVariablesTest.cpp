// The application variables by name, as the system services hand them out,
// and the host services' variables are one store.

#include "AppTestSupport.h"

#include "drawing/OdError.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmAppVariables.h"
#include "sysvars/CHmSysVarEnvironment.h"

#include <functional>
#include <vector>

namespace {

using AppTest::StartedServices;

// Keeps the names whose change the set path announced.
class RecordingEnvironment : public CHmSysVarEnvironment
{
public:
    void FireSysVarChanged(const OdString& name) override { changed.push_back(name); }
    std::vector<OdString> changed;
};

class AppVariables : public StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        variables = services->GetAppVariables();
        host = services->GetHostAppServices();
        ASSERT_NE(variables, nullptr);
        ASSERT_NE(host, nullptr);
    }

    CHmAppVariables* variables = nullptr;
    CHmHostAppServicesImpl* host = nullptr;
};

TEST_F(AppVariables, AValueSetByNameIsTheHostServicesValueAndBack)
{
    struct Case
    {
        const char* name;
        // Sets through the interface by name, then checks the host's getter.
        std::function<void(CHmAppVariables&)> setByName;
        std::function<bool(CHmHostAppServicesImpl&)> hostSees;
        // Sets through the host's setter, then checks the interface by name.
        std::function<void(CHmHostAppServicesImpl&)> setOnHost;
        std::function<bool(CHmAppVariables&)> nameSees;
    };
    const Case cases[] = {
        {"language", [](CHmAppVariables& v) { v.SetInt("language", 3); },
         [](CHmHostAppServicesImpl& h) { return h.getLANGUAGE() == 3; },
         [](CHmHostAppServicesImpl& h) { h.setLANGUAGE(5); },
         [](CHmAppVariables& v) { return v.GetInt("LANGUAGE") == 5; }},
        // 16-bit, given as a 32-bit value.
        {"ZOOMFACTOR", [](CHmAppVariables& v) { v.SetInt("ZOOMFACTOR", 42); },
         [](CHmHostAppServicesImpl& h) { return h.getZOOMFACTOR() == 42; },
         [](CHmHostAppServicesImpl& h) { h.setZOOMFACTOR(77); },
         [](CHmAppVariables& v) { return v.GetInt("ZoomFactor") == 77; }},
        {"AUTONEW", [](CHmAppVariables& v) { v.SetInt("AUTONEW", 0); },
         [](CHmHostAppServicesImpl& h) { return !h.getAUTONEW(); },
         [](CHmHostAppServicesImpl& h) { h.setAUTONEW(true); },
         [](CHmAppVariables& v) { return v.GetInt("AUTONEW") == 1; }},
        // A folder variable users cannot set, the program can.
        {"LASTOPENFOLDER", [](CHmAppVariables& v) { v.SetString("LASTOPENFOLDER", QStringLiteral("/plans/")); },
         [](CHmHostAppServicesImpl& h) { return h.getLASTOPENFOLDER() == OdString(u"/plans/"); },
         [](CHmHostAppServicesImpl& h) { h.setLASTOPENFOLDER(OdString(u"/sites/")); },
         [](CHmAppVariables& v) { return v.GetString("LASTOPENFOLDER").qstring() == QStringLiteral("/sites/"); }},
        {"PANSCALE",
         [](CHmAppVariables& v) {
             OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtDouble, 0.25);
             v.SetValue("PANSCALE", value.get());
         },
         [](CHmHostAppServicesImpl& h) { return h.getPANSCALE() == 0.25; },
         [](CHmHostAppServicesImpl& h) { h.setPANSCALE(2.5); },
         [](CHmAppVariables& v) { return v.GetValue("PANSCALE")->getDouble() == 2.5; }},
        // A drawing-library registry setting: the library's own copy follows.
        {"PICKBOX", [](CHmAppVariables& v) { v.SetInt("PICKBOX", 9); },
         [](CHmHostAppServicesImpl& h) {
             return h.getPICKBOX() == 9 && static_cast<OdDbHostAppServices&>(h).getPICKBOX() == 9;
         },
         [](CHmHostAppServicesImpl& h) { h.setPICKBOX(12); },
         [](CHmAppVariables& v) { return v.GetInt("PICKBOX") == 12; }},
    };
    for (const Case& test : cases) {
        test.setByName(*variables);
        EXPECT_TRUE(test.hostSees(*host)) << test.name;
        test.setOnHost(*host);
        EXPECT_TRUE(test.nameSees(*variables)) << test.name;
    }
}

TEST_F(AppVariables, ValuesComeInTheBufferOfTheirType)
{
    EXPECT_EQ(variables->GetValue("ZOOMFACTOR")->restype(), OdResBuf::kRtInt16);
    EXPECT_EQ(variables->GetValue("LANGUAGE")->restype(), OdResBuf::kRtInt32);
    EXPECT_EQ(variables->GetValue("PANSCALE")->restype(), OdResBuf::kRtDouble);
    EXPECT_EQ(variables->GetValue("FONTALT")->restype(), OdResBuf::kRtString);
    // Computed variables answer what the host services compute.
    EXPECT_EQ(variables->GetValue("PROGRAM")->getString(), host->getPROGRAM());
    // Names the host services do not keep, a drawing's own variables included.
    EXPECT_TRUE(variables->GetValue("NOSUCHVARIABLE").isNull());
    EXPECT_TRUE(variables->GetValue("DBMOD").isNull());
    EXPECT_TRUE(variables->GetValue("CTAB").isNull());
}

TEST_F(AppVariables, RefusedValuesChangeNothing)
{
    host->setZOOMFACTOR(50);
    host->setLASTOPENFOLDER(OdString(u"/kept/"));
    host->setAUTONEW(true);
    host->setMAXSORT(1000);
    struct Case
    {
        const char* name;
        OdResBufPtr value;
    };
    const Case cases[] = {
        {"ZOOMFACTOR", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(101))},      // the rule's range
        {"MAXSORT", OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000))},       // beyond 16 bits
        {"ZOOMFACTOR", OdResBuf::newRb(OdResBuf::kRtString, OdString(u"60"))},   // text for a number
        {"LASTOPENFOLDER", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1))},     // number for a text
        {"AUTONEW", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2))},            // a flag is 0 or 1
        {"PROGRAM", OdResBuf::newRb(OdResBuf::kRtString, OdString(u"Other"))},   // computed, no setter
        {"DBMOD", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1))},              // a drawing's variable
        {"NOSUCHVARIABLE", OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1))},
        {"ZOOMFACTOR", OdResBufPtr()},
    };
    for (const Case& test : cases) {
        EXPECT_THROW(variables->SetValue(test.name, test.value.get()), OdError_InvalidSysvarValue) << test.name;
        EXPECT_EQ(host->getZOOMFACTOR(), 50) << test.name;
        EXPECT_EQ(host->getLASTOPENFOLDER(), OdString(u"/kept/")) << test.name;
        EXPECT_TRUE(host->getAUTONEW()) << test.name;
        EXPECT_EQ(host->getMAXSORT(), 1000) << test.name;
    }
}

TEST_F(AppVariables, ASetByNameTakesTheSetPathOnce)
{
    RecordingEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    variables->SetInt("CURSORSIZE", 20);
    variables->SetInt("CURSORSIZE", 20);
    EXPECT_EQ(environment.changed, std::vector<OdString>{OdString(u"CURSORSIZE")});
}

} // namespace
