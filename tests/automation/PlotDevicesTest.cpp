// The plot devices layouts may name: None, the printers Qt's print support
// lists (none may be set up where the tests run), and the PDF and PNG
// writers; each device's papers, and a device or paper not listed refused.

#include "AutomationTestSupport.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "plot/CHmPlDevices.h"

#include <QPrinterInfo>

namespace {

// Checks plot devices and papers at two levels: the lists that the device helpers and validator
// give, and the changes the validator lets through to a layout's settings. The list tests need no
// application and create their validators themselves, while the last test uses the one the host
// services hand out. Expected printers come from Qt when the test runs, so the result does not
// depend on what is set up on the machine. Names() turns the drawing library's string arrays into
// Qt lists, so that whole lists can be compared in order.
QStringList Names(const OdArray<OdString>& names)
{
    QStringList out;
    for (const OdString& name : names)
        out << name.qString();
    return out;
}

class PlotDevices : public AutomationTest::ApplicationWithDrawing
{
protected:
    PlotDevices() : ApplicationWithDrawing(u"PLOTDEVICESTESTS") {}
};

TEST(PlotDeviceNames, PaperSizesHaveCanonicalNamesWithTheirSizeInMillimetres)
{
    // Spaces become underscores and the size follows with two decimals. Letter is 8.5 by 11
    // inches, which is 215.90 by 279.40 mm at 25.4 mm to the inch.
    const std::pair<QPageSize::PageSizeId, const char*> cases[] = {
        {QPageSize::A4, "A4_(210.00_x_297.00_MM)"},
        {QPageSize::A3, "A3_(297.00_x_420.00_MM)"},
        {QPageSize::Letter, "Letter_/_ANSI_A_(215.90_x_279.40_MM)"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(QString::fromLatin1(name), HmPlotDevices::CanonicalName(QPageSize(id)));
}

TEST(PlotDeviceNames, NoneThePrintersAndTheWritersAreListedWithTheirPapers)
{
    OdDbPlotSettingsValidatorPtr validator = CHmPlDeviceValidator::Create();
    OdArray<OdString> listed;
    validator->plotDeviceList(listed);
    QStringList expected{QStringLiteral("None")};
    expected << QPrinterInfo::availablePrinterNames() << QStringLiteral("PDF file") << QStringLiteral("PNG image");
    // Stops on any difference, order included, since the loop below goes through the expected
    // names as if they were the listed ones.
    ASSERT_EQ(expected, Names(listed));

    // The drawing library's own validator gives the reference list of papers for the devices that
    // are not printers.
    OdDbPlotSettingsValidatorPtr builtIn = OdDbPlotSettingsValidator::createObject();
    OdArray<OdString> standard;
    builtIn->canonicalMediaNameList(nullptr, standard);
    for (const QString& device : expected) {
        const QStringList media = HmPlotDevices::CanonicalMedia(device);
        if (HmPlotDevices::IsPrinter(device)) {
            // Built in the same way as expected of the program: in the printer's order, with sizes
            // that share a canonical name listed once.
            QStringList own;
            for (const QPageSize& size : QPrinterInfo::printerInfo(device).supportedPageSizes())
                if (!own.contains(HmPlotDevices::CanonicalName(size)))
                    own << HmPlotDevices::CanonicalName(size);
            EXPECT_EQ(own, media) << device.toStdString();
        } else {
            EXPECT_EQ(Names(standard), media) << device.toStdString();
        }
    }
    EXPECT_FALSE(HmPlotDevices::IsPrinter(QStringLiteral("PDF file")));
    // An unknown device gives an empty list, not the standard papers.
    EXPECT_TRUE(HmPlotDevices::CanonicalMedia(QStringLiteral("No such plotter")).isEmpty());
}

TEST_F(PlotDevices, ALayoutTakesAListedDeviceAndPaperAndKeepsItsOwnOtherwise)
{
    OdDbPlotSettingsValidator* validator = services->GetHostAppServices()->plotSettingsValidator();
    ASSERT_NE(nullptr, validator);
    OdArray<OdString> devices;
    validator->plotDeviceList(devices);
    // PNG comes last and the PDF writer just before it, so counting from the end holds for any
    // number of printers.
    ASSERT_EQ(QStringLiteral("PDF file"), devices[devices.size() - 2].qString());

    OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
    for (const OdString& device : devices) {
        // The device goes in first with no paper, because the papers on offer depend on the device
        // held in the settings.
        validator->setPlotCfgName(settings.get(), device, OdString());
        OdArray<OdString> media;
        validator->canonicalMediaNameList(settings.get(), media);
        if (media.isEmpty())
            continue; // a printer that gives no page sizes
        validator->setCanonicalMediaName(settings.get(), media[0]);
        EXPECT_EQ(device, settings->getPlotCfgName());
        EXPECT_EQ(media[0], settings->getCanonicalMediaName());
    }
    // Sets a known device and paper together, so the checks after the refusals have fixed values
    // to find unchanged.
    validator->setPlotCfgName(settings.get(), OdString("PDF file"), OdString("ISO_A3_(297.00_x_420.00_MM)"));
    EXPECT_THROW(validator->setPlotCfgName(settings.get(), OdString("No such plotter")), OdError);
    EXPECT_THROW(validator->setCanonicalMediaName(settings.get(), OdString("Napkin")), OdError);
    EXPECT_EQ(OdString("PDF file"), settings->getPlotCfgName());
    EXPECT_EQ(OdString("ISO_A3_(297.00_x_420.00_MM)"), settings->getCanonicalMediaName());
}

} // namespace
