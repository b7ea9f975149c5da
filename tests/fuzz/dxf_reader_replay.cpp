// Runs the DXF reader's fuzz check (dxf_reader_fuzz.cpp) once over every file
// named and every .dxf file in the folders named, beneath them too: each is
// read, saved, read back and compared as the fuzz target does. Built with any
// compiler, so every test run replays the seeds and the test drawings, and a
// fuzz run's corpus can be checked whole. Prints the figures; a broken check
// names the file and aborts.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(name).isDir()) {
            QStringList found;
            QDirIterator it(name, {QStringLiteral("*.dxf")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            found.sort();
            files << found;
        } else {
            files << name;
        }
    }
    qint64 bytes = 0;
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 2;
        }
        const QByteArray data = file.readAll();
        bytes += data.size();
        std::fprintf(stderr, "%s\n", qPrintable(name));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    }
    std::printf("%lld files (%lld bytes) read, saved in their own version, R12 and 2000, and read back alike\n",
                static_cast<long long>(files.size()), static_cast<long long>(bytes));
    return files.isEmpty() ? 2 : 0;
}
