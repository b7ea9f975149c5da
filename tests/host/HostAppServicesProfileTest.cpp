// The application variables across runs of the profile manager: what is set
// survives a restart, and a hand-damaged "variables" group loads with a
// warning and the default for each damaged entry and nothing else.

#include "host/CHmHostAppServicesImplSettingsHost.h"

#include "tests/settings/ProfileManagerTestSupport.h"
#include "tests/sysvars/SavedSysVarsTestValues.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

using namespace ProfileManagerTest;

namespace {

// Warnings written while a scope runs.
class WarningCapture
{
public:
    WarningCapture()
    {
        s_warnings.clear();
        m_previous = qInstallMessageHandler(&Handle);
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& Warnings() const { return s_warnings; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            s_warnings << message;
    }
    static QStringList s_warnings;
    QtMessageHandler m_previous;
};
QStringList WarningCapture::s_warnings;

class HostAppServicesProfile : public ::testing::Test
{
protected:
    void SetUp() override { FreshUserDataBase(); }
    void TearDown() override
    {
        if (m_manager)
            Stop();
    }

    // A run of the program as far as the variables go: new services, a
    // manager that loads the current profile into them.
    void Start()
    {
        m_services = std::make_unique<OdStaticRxObject<CHmHostAppServicesImpl>>();
        m_manager = std::make_unique<CHmProfileManagerImpl>();
        m_host = std::make_unique<CHmHostAppServicesSettingsHost>(*m_manager, *m_services);
        SetSettingsHost(m_host.get());
        m_manager->Initialize();
    }
    // Its end, which saves the current profile.
    void Stop()
    {
        m_manager->Uninitialize();
        SetSettingsHost(nullptr);
        m_host.reset();
        m_manager.reset();
        m_services.reset();
    }

    std::string Read(const char* name) const
    {
        return ToText(m_services->GetSysVar(HmFindSysVarByName(OdString(name))->id));
    }
    QString ProfileFile() const
    {
        return m_manager->GetActiveProfile()->GetSettingsStore()->GetFilePath();
    }

    Installation m_installation{QStringLiteral("3.0.0")};
    std::unique_ptr<OdStaticRxObject<CHmHostAppServicesImpl>> m_services;
    std::unique_ptr<CHmProfileManagerImpl> m_manager;
    std::unique_ptr<CHmHostAppServicesSettingsHost> m_host;
};

// The variables a user can change and the profile keeps: saved plain and
// registry variables whose value is their own.
bool Persists(const CHmSysVarInfo& info)
{
    return (info.save == HmSysVarSave::Saved || info.save == HmSysVarSave::Registry) && !info.IsComputed();
}

} // namespace

TEST_F(HostAppServicesProfile, SetValuesComeBackAfterARestart)
{
    // Folders are kept with one trailing separator.
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("autosave")) + QLatin1Char('/');
    Start();
    for (const CHmSysVarInfo& info : HmSysVarInfos())
        if (Persists(info))
            m_services->SetSysVar(info.id, OtherValidValue(info, folder));
    // The dictionaries and the text editor live in the profile's files.
    m_services->setDCTCUST(OdString("my.cus"));
    m_services->setMTEXTED(OdString("vi"));
    const QString profile = m_manager->GetActiveProfile()->GetName().qstring();
    Stop();

    Start();
    int checked = 0;
    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        if (!Persists(info))
            continue;
        ++checked;
        EXPECT_EQ(ToText(OtherValidValue(info, folder)), Read(info.name)) << info.name;
    }
    EXPECT_EQ(54 + 277 - 9, checked);
    EXPECT_EQ(QStringLiteral("my.cus"), m_services->getDCTCUST().qString());
    EXPECT_EQ(QStringLiteral("vi"), m_services->getMTEXTED().qString());
    EXPECT_EQ(profile, m_services->getCPROFILE().qString());
    // The folders of the profile's files, as they are now.
    const QString temp = m_services->getTEMPPREFIX().qString();
    EXPECT_TRUE(temp.endsWith(QLatin1Char('/')) && QDir(temp).exists()) << temp.toStdString();
    const QString cadPrefix = m_services->getCADPREFIX().qString();
    EXPECT_FALSE(cadPrefix.isEmpty());
    for (const QString& prefix : cadPrefix.split(QLatin1Char(';')))
        EXPECT_TRUE(QDir(prefix).exists()) << prefix.toStdString();
}

TEST_F(HostAppServicesProfile, DamagedEntriesLoadTheirDefaultsWithAWarningEach)
{
    Start();
    m_services->setCURSORSIZE(20);
    m_services->setGRIPSIZE(7);
    const QString file = ProfileFile();
    Stop();

    QSettings::SettingsMap map;
    {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(ReadXmlSettingsFile(in, map));
    }
    map[QStringLiteral("variables/APERTURE")] = QStringLiteral("ten");
    map[QStringLiteral("variables/ZOOMFACTOR")] = QVariant::fromValue(short(500));
    map[QStringLiteral("variables/OSMODE")] = QStringLiteral("-1");
    map[QStringLiteral("variables/PICKFIRST")] = QStringLiteral("perhaps");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(WriteXmlSettingsFile(out, map));
    }

    WarningCapture capture;
    Start();
    QStringList named;
    for (const QString& warning : capture.Warnings())
        for (const char* name : {"APERTURE", "ZOOMFACTOR", "OSMODE", "PICKFIRST"})
            if (warning.contains(QLatin1String(name)))
                named << QLatin1String(name);
    named.sort();
    EXPECT_EQ(QStringList({"APERTURE", "OSMODE", "PICKFIRST", "ZOOMFACTOR"}), named) << capture.Warnings().join('\n').toStdString();

    EXPECT_EQ("10", Read("APERTURE"));
    EXPECT_EQ("60", Read("ZOOMFACTOR"));
    EXPECT_EQ("37", Read("OSMODE"));
    EXPECT_EQ("1", Read("PICKFIRST"));
    EXPECT_EQ("20", Read("CURSORSIZE"));
    EXPECT_EQ("7", Read("GRIPSIZE"));
}
