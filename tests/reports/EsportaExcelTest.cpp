/*
 * Tests the export of record sets, the main window's list and item models into .xlsx sheets, then
 * reads each written file back by extracting its XML members with the external unzip tool. Foglio
 * parses the shared strings, the first worksheet and the styles into cell values, column widths
 * and per-style bold, fill, left border and number format, which the tests compare with expected
 * headings and typed values. The fixture's FogliEsportati lists the files written, and its apre
 * flag is set false to take the path where nothing opens the sheet. Ambiente replaces PATH, XDG
 * and display variables so the real desktop opener can be tried in controlled setups, and puts
 * them back afterwards. The database tests run once per engine; a last plain test exports a
 * standalone item model.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "EsportaExcel.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Principale.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Recordset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <optional>

namespace {

// unzip -p writes the named member to standard output, so this needs unzip on PATH; a missing
// member or a timeout leaves the parsers below with whatever bytes came out, possibly none.
QByteArray membro(const QString& xlsx, const QString& nome) {
    QProcess unzip;
    unzip.start("unzip", {"-p", xlsx, nome});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    return unzip.readAllStandardOutput();
}

// stile is an index into the cellXfs list; a cell without an s attribute keeps 0.
struct Cella {
    QString valore; // the text itself for shared strings
    int stile = 0;
};

// What a test reads back of an .xlsx: cells by reference ("B2"), column widths, and per cell
// style whether the font is bold, the fill colour, the left border and the number format.
struct Foglio {
    // Only cells that have a c element get an entry, so presente() tells an unwritten cell, such
    // as a NULL field, from an empty text.
    QMap<QString, Cella> celle;
    QMap<int, double> larghezze; // by column, from 1
    // While parsing, these four hold one entry per font, fill, border and format id; at the end of
    // the constructor they are rebuilt so that a cell's style index selects its attributes
    // directly.
    QVector<bool> grassetto;
    QVector<QString> riempimento;
    QVector<QString> bordo;
    QVector<QString> formato;

    explicit Foglio(const QString& xlsx) {
        QStringList condivise;
        // Shared strings are appended in document order, so a cell with t="s" and value 3 resolves
        // to the fourth entry.
        QXmlStreamReader s(membro(xlsx, "xl/sharedStrings.xml"));
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == QLatin1String("t"))
                condivise << s.readElementText();
        }

        QXmlStreamReader f(membro(xlsx, "xl/worksheets/sheet1.xml"));
        QString rif, tipo;
        int stile = 0;
        while (!f.atEnd()) {
            f.readNext();
            if (!f.isStartElement())
                continue;
            const auto a = f.attributes();
            if (f.name() == QLatin1String("col")) {
                // A col element covers columns min..max with one width: min=2, max=4, width=12
                // sets columns 2, 3 and 4 to 12.
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    larghezze[c] = a.value("width").toDouble();
            } else if (f.name() == QLatin1String("c")) {
                // rif, tipo and stile persist until the next c element, so the v element that
                // follows is stored under this cell.
                rif = a.value("r").toString();
                tipo = a.value("t").toString();
                stile = a.value("s").toInt();
                celle[rif].stile = stile;
            } else if (f.name() == QLatin1String("v")) {
                const QString v = f.readElementText();
                // Only shared-string cells are looked up; numbers and date serials stay as the raw
                // text, such as "2.5" or "45366".
                celle[rif].valore = tipo == QLatin1String("s") ? condivise.value(v.toInt()) : v;
            }
        }

        // Id 0 is General; other built-in ids that styles.xml does not declare fall back to the
        // id's own digits at the remapping below, so 14 reads "14".
        QMap<int, QString> formati{{0, "General"}};
        QVector<QVector<int>> xf;
        QXmlStreamReader st(membro(xlsx, "xl/styles.xml"));
        // The last opened section decides whether a font, b, fgColor, left or xf element is
        // counted; cellStyleXfs is tracked only so that its xf entries are not taken for cell
        // styles.
        QString sezione;
        while (!st.atEnd()) {
            st.readNext();
            if (!st.isStartElement())
                continue;
            const auto a = st.attributes();
            const auto n = st.name();
            if (n == QLatin1String("numFmts") || n == QLatin1String("fonts") || n == QLatin1String("fills") ||
                n == QLatin1String("borders") || n == QLatin1String("cellXfs") ||
                n == QLatin1String("cellStyleXfs"))
                sezione = n.toString();
            else if (n == QLatin1String("numFmt"))
                formati[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (n == QLatin1String("font") && sezione == QLatin1String("fonts"))
                grassetto << false;
            else if (n == QLatin1String("b") && sezione == QLatin1String("fonts"))
                grassetto.last() = true;
            else if (n == QLatin1String("fill"))
                riempimento << QString();
            else if (n == QLatin1String("fgColor") && sezione == QLatin1String("fills"))
                riempimento.last() = a.value("rgb").toString();
            else if (n == QLatin1String("border"))
                bordo << QString();
            else if (n == QLatin1String("left") && sezione == QLatin1String("borders"))
                bordo.last() = a.value("style").toString();
            else if (n == QLatin1String("xf") && sezione == QLatin1String("cellXfs"))
                xf << QVector<int>{a.value("numFmtId").toInt(), a.value("fontId").toInt(),
                                   a.value("fillId").toInt(), a.value("borderId").toInt()};
        }
        // Per style index: font, fill, border, format.
        QVector<bool> g;
        QVector<QString> r, b, fm;
        // QVector::value gives false or an empty string for an id beyond the list, so a missing
        // font, fill or border reads as plain.
        for (const auto& x : std::as_const(xf)) {
            g << grassetto.value(x[1]);
            r << riempimento.value(x[2]);
            b << bordo.value(x[3]);
            fm << formati.value(x[0], QString::number(x[0]));
        }
        // From here on, grassetto[s], riempimento[s], bordo[s] and formato[s] describe cell style
        // s.
        grassetto = g;
        riempimento = r;
        bordo = b;
        formato = fm;
    }
    // An absent reference gives an empty text and style 0.
    QString valore(const QString& rif) const { return celle.value(rif).valore; }
    bool presente(const QString& rif) const { return celle.contains(rif); }
    int stile(const QString& rif) const { return celle.value(rif).stile; }
};

// Environment variables set or unset for a while, put back as they were when it goes.
class Ambiente {
public:
    // Each touched variable gets back the value it had when first touched; one that was unset then
    // is unset again.
    ~Ambiente() {
        for (auto i = m_prima.cbegin(); i != m_prima.cend(); ++i) {
            if (i.value())
                qputenv(i.key().constData(), *i.value());
            else
                qunsetenv(i.key().constData());
        }
    }
    void imposta(const char* nome, const QString& valore) {
        ricorda(nome);
        qputenv(nome, QFile::encodeName(valore));
    }
    void togli(const char* nome) {
        ricorda(nome);
        qunsetenv(nome);
    }

private:
    // Only the first call per name records, so setting PATH three times in a loop still restores
    // the value before the test.
    void ricorda(const char* nome) {
        if (!m_prima.contains(nome))
            m_prima.insert(nome,
                           qEnvironmentVariableIsSet(nome) ? std::optional(qgetenv(nome)) : std::nullopt);
    }
    // nullopt marks a variable that was not set at all.
    QMap<QByteArray, std::optional<QByteArray>> m_prima;
};

// Processes events until `fatto` holds, for at most 30 seconds; whether it holds.
template <class Condizione> bool attendi(Condizione fatto) {
    // qWait processes events, so the opener's answer and any message request can arrive while
    // waiting; the condition is checked once more after the 30 s.
    QElapsedTimer t;
    t.start();
    while (!fatto() && t.elapsed() < 30000)
        QTest::qWait(20);
    return fatto();
}

// Excel counts days from 1899-12-30: 2024-03-15 gives 45366 and 2024-01-31 gives 45322.
int serialeExcel(const QDate& d) {
    return int(QDate(1899, 12, 30).daysTo(d));
}

class EsportaExcelProva : public ProvaDatabase {
protected:
    // Both rows are needed, because elenco joins the two tables; a null QVariant for città, perc1
    // or data leaves that field NULL so the export's empty cells can be checked.
    void cliente(int id, const QString& nome, const QVariant& citta, const QVariant& perc1,
                 const QVariant& data) {
        form.EseguiQuery(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Cliente, Fornitore, "
            "Agente) VALUES (:id, :n, :c, 1, 0, 0)",
            {{"id", id}, {"n", nome}, {"c", citta}});
        form.EseguiQuery(
            "INSERT INTO TAB_AnagClienti (IDAnagrafica, Perc1, DataAutorizz) VALUES (:id, :p, :d)",
            {{"id", id}, {"p", perc1}, {"d", data}});
    }
    // The condition is pasted into the SQL text; ordering by id makes the lowest id the sheet's
    // second row.
    RecordsetPtr elenco(const QString& condizione = "1 = 1") {
        return form.GetRecordset("SELECT a.IDAnagrafica, a.RagioneSociale, c.Perc1, c.DataAutorizz, a.Citta "
                                 "FROM TAB_Anagrafiche a "
                                 "INNER JOIN TAB_AnagClienti c ON (a.IDAnagrafica = c.IDAnagrafica) WHERE " +
                                 condizione + " ORDER BY a.IDAnagrafica");
    }
    FogliEsportati fogli;
};

TEST_P(EsportaExcelProva, UnElencoDiTreRigheDiventaUnFoglioConIntestazioniEValoriTipizzati) {
    cliente(2, "Rossi & Figli S.r.l. con un nome lungo", "Milano", 5, QDate(2024, 3, 15));
    cliente(3, "=Bianchi", QVariant(), 2.5, QVariant());
    cliente(4, "O'Brien", "Roma", QVariant(), QDate(2023, 12, 1));
    RecordsetPtr rs = elenco();
    // The later checks of Eof and of three exported rows show that the export rewinds to the first
    // record and reads to the end.
    rs->MoveLast(); // the export starts from the first record itself
    // The name becomes the file name's prefix, and true asks for the heading row, which the next
    // test turns off.
    EsportaInExcel(*rs, "CorvellaGridData", -4143, true);

    EXPECT_TRUE(rs->Eof());
    ASSERT_EQ(fogli.file.size(), 1);
    EXPECT_TRUE(fogli.file[0].endsWith(".xlsx"));
    EXPECT_TRUE(QFileInfo(fogli.file[0]).fileName().startsWith("CorvellaGridData"));
    const Foglio f(fogli.file[0]);

    const QStringList intestazioni{"IDAnagrafica", "RagioneSociale", "Perc1", "DataAutorizz", "Citta"};
    for (int c = 0; c < intestazioni.size(); ++c) {
        // 'A' + c spells the column letter, which holds for up to 26 columns.
        const QString rif = QString(QChar('A' + c)) + "1";
        SCOPED_TRACE(rif.toStdString());
        EXPECT_EQ(f.valore(rif), intestazioni[c]);
        EXPECT_TRUE(f.grassetto.value(f.stile(rif)));
        EXPECT_EQ(f.riempimento.value(f.stile(rif)), "FF00CCFF");
        EXPECT_EQ(f.bordo.value(f.stile(rif)), "thin");
    }

    EXPECT_EQ(f.valore("A2"), "2");
    EXPECT_EQ(f.valore("B2"), "Rossi & Figli S.r.l. con un nome lungo");
    EXPECT_EQ(f.valore("C2"), "5");
    // This format code shows at least two and at most four decimals with thousands separators.
    EXPECT_EQ(f.formato.value(f.stile("C2")), "#,##0.00##");
    EXPECT_EQ(f.valore("D2"), QString::number(serialeExcel(QDate(2024, 3, 15))));
    EXPECT_EQ(f.formato.value(f.stile("D2")), "dd/mm/yyyy");
    EXPECT_EQ(f.valore("E2"), "Milano");
    EXPECT_EQ(f.valore("B3"), "=Bianchi"); // a text, never a formula
    EXPECT_EQ(f.valore("C3"), "2.5");
    // A NULL field writes no cell at all, not an empty one.
    EXPECT_FALSE(f.presente("D3")); // NULL: empty cell
    EXPECT_FALSE(f.presente("E3"));
    EXPECT_FALSE(f.presente("C4"));
    EXPECT_EQ(f.valore("D4"), QString::number(serialeExcel(QDate(2023, 12, 1))));
    EXPECT_FALSE(f.presente("A5"));
    EXPECT_FALSE(f.grassetto.value(f.stile("B2")));

    // Widths fitted to the content: the long name, the date, the heading of a short column.
    EXPECT_GE(f.larghezze.value(2), QString("Rossi & Figli S.r.l. con un nome lungo").size());
    // The width follows the longest text but stays under 60.
    EXPECT_LT(f.larghezze.value(2), 60);
    EXPECT_GE(f.larghezze.value(4), 10);
    EXPECT_GE(f.larghezze.value(5), QString("Citta").size());
    EXPECT_LT(f.larghezze.value(5), f.larghezze.value(2));
}

TEST_P(EsportaExcelProva, SenzaIntestazioniLaPrimaRigaRestaVuota) {
    cliente(2, "Rossi", "Milano", 5, QDate(2024, 3, 15));
    RecordsetPtr rs = elenco();
    EsportaInExcel(*rs, "CorvellaGridData", -4143, false);
    ASSERT_EQ(fogli.file.size(), 1);
    const Foglio f(fogli.file[0]);
    EXPECT_FALSE(f.presente("A1"));
    EXPECT_FALSE(f.presente("B1"));
    EXPECT_EQ(f.valore("B2"), "Rossi");
}

TEST_P(EsportaExcelProva, UnElencoVuotoOLettoFinoInFondoDaIlMessaggioENessunFile) {
    cliente(2, "Rossi", "Milano", 5, QDate(2024, 3, 15));
    // The process id keeps files from other runs out of the final check of the temp folder.
    const QString nome = QStringLiteral("ProvaVuota%1").arg(QCoreApplication::applicationPid());
    RecordsetPtr vuoto = elenco("a.IDAnagrafica = 99");
    RecordsetPtr inFondo = elenco();
    // MoveLast then MoveNext leaves the record set past the end, which the export treats like an
    // empty list.
    inFondo->MoveLast();
    inFondo->MoveNext();
    for (Recordset* rs : {vuoto.get(), inFondo.get()}) {
        RisposteProva r;
        EsportaInExcel(*rs, nome, -4143, true);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(
            r.richieste[0].testo,
            "Per esportare i dati in Microsoft Excel è necessario almeno un record nella griglia principale");
        EXPECT_EQ(r.richieste[0].titolo, "Nessun dato da esportare");
        // The busy cursor is taken off even when the export stops at the notice.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(fogli.file.isEmpty());
    EXPECT_TRUE(QDir::temp().entryList({nome + "*"}).isEmpty());
}

TEST_P(EsportaExcelProva, SeNessunProgrammaApreIlFoglioDiceDovEEOffreUnaCopia) {
    cliente(2, "Rossi", "Milano", 5, QDate(2024, 3, 15));
    RecordsetPtr rs = elenco();
    // With apre false no program opens the file, so the export asks whether to save a copy.
    fogli.apre = false;
    QTemporaryDir altrove;
    QStringList proposti;
    // The hook replaces the save dialog: it records the proposed name and returns a path in a
    // temporary folder; it is cleared at the end so other tests see no hook.
    EsportaExcel::impostaSceltaCopia([&](const QString& proposto) {
        proposti << proposto;
        return altrove.filePath("Clienti.xlsx");
    });
    {
        // "No": the file stays where it was written, and the message says where.
        RisposteProva r({Messaggi::No});
        EsportaInExcel(*rs);
        ASSERT_EQ(fogli.file.size(), 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_EQ(r.richieste[0].titolo, "Esporta in Excel");
        EXPECT_TRUE(r.richieste[0].testo.contains(QDir::toNativeSeparators(fogli.file[0])))
            << r.richieste[0].testo.toStdString();
        EXPECT_TRUE(QFile::exists(fogli.file[0]));
        EXPECT_TRUE(proposti.isEmpty());
    }
    {
        // "Yes": a copy through the save dialog, the same sheet.
        rs->MoveFirst();
        // Si accepts the copy; OK answers the second message, which names where the copy went.
        RisposteProva r({Messaggi::Si, Messaggi::OK});
        EsportaInExcel(*rs);
        ASSERT_EQ(fogli.file.size(), 2);
        ASSERT_EQ(proposti.size(), 1);
        EXPECT_EQ(QFileInfo(proposti[0]).fileName(), QFileInfo(fogli.file[1]).fileName());
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_TRUE(
            r.richieste[1].testo.contains(QDir::toNativeSeparators(altrove.filePath("Clienti.xlsx"))));
        const Foglio copia(altrove.filePath("Clienti.xlsx"));
        EXPECT_EQ(copia.valore("B2"), "Rossi");
    }
    EsportaExcel::impostaSceltaCopia({});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Without any test hook: the desktop's own opener is asked. Where no application opens an .xlsx
// file (no opener at all, or xdg-open finding none for the type on an empty desktop) the user is
// told, once the opener has answered, that nothing opened the file and where it is, by its full
// path; an opener that takes the file is left to it, with nothing said.
TEST_P(EsportaExcelProva, DoveNessunProgrammaApreIlFoglioDiceIlPercorsoCompleto) {
    cliente(2, "Rossi", "Milano", 5, QDate(2024, 3, 15));
    // Clearing the hook makes the export call the desktop's real opener.
    EsportaExcel::impostaApriFile({});
    QTemporaryDir vuota; // a desktop without applications, settings or programs
    QTemporaryDir finto; // a desktop whose opener takes the file
    ASSERT_TRUE(vuota.isValid() && finto.isValid());
    const QString aperto = finto.filePath("aperto");
    {
        QFile apri(finto.filePath("xdg-open"));
        ASSERT_TRUE(apri.open(QIODevice::WriteOnly));
        // The fake opener writes its first argument, the sheet's path, into the aperto file and
        // exits with success.
        apri.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit 0\n").arg(aperto).toUtf8());
        apri.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Ambiente ambiente;
    // Pointing every XDG directory at an empty folder and removing the display variables leaves
    // xdg-open no application for the type; the made-up BROWSER leaves it no browser either.
    for (const char* nome : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        ambiente.imposta(nome, vuota.path());
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        ambiente.togli(nome);
    ambiente.imposta("BROWSER", QStringLiteral("nessun-browser-installato"));

    const QString sistema = QStringLiteral("/usr/bin:/bin");
    const QString percorsoPrima = qEnvironmentVariable("PATH");
    struct Caso {
        const char* desktop;
        QString percorso; // PATH
        bool apre;
    };
    const Caso casi[] = {
        {"no opener at all", vuota.path(), false},
        {"xdg-open, no application for the type", sistema, false},
        {"an opener that takes the file", finto.path(), true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.desktop);
        // This case needs the system xdg-open; where /usr/bin and /bin lack it, the case is
        // skipped.
        if (c.percorso == sistema &&
            QStandardPaths::findExecutable("xdg-open", sistema.split(QLatin1Char(':'))).isEmpty())
            continue; // xdg-utils not installed here
        ambiente.imposta("PATH", c.percorso);
        RisposteProva r({Messaggi::No});
        RecordsetPtr rs = elenco();
        EsportaInExcel(*rs);
        QString file;
        if (c.apre) {
            ASSERT_TRUE(attendi([&] { return QFile::exists(aperto); }));
            // Nothing comes once the opener has ended.
            QTest::qWait(500);
            EXPECT_TRUE(r.richieste.isEmpty());
            QFile f(aperto);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            file = QString::fromUtf8(f.readAll()).trimmed();
        } else {
            ASSERT_TRUE(attendi([&] { return !r.richieste.isEmpty(); }));
            ASSERT_EQ(r.richieste.size(), 1);
            const QString testo = r.richieste[0].testo;
            EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::SiNo);
            EXPECT_EQ(r.richieste[0].titolo, "Esporta in Excel");
            const QString prima =
                QStringLiteral("Nessun programma ha aperto il file esportato, che è stato salvato in:\r\n");
            const QString dopo = QStringLiteral("\r\n\r\nSalvarne una copia in un'altra cartella?");
            ASSERT_TRUE(testo.startsWith(prima) && testo.endsWith(dopo)) << testo.toStdString();
            // The path is the text between the fixed opening sentence and the closing question.
            file = testo.mid(prima.size(), testo.size() - prima.size() - dopo.size());
        }
        // PATH is put back before reading the sheet, since Foglio runs unzip.
        ambiente.imposta("PATH", percorsoPrima); // unzip reads the sheet back
        EXPECT_TRUE(QFileInfo(file).isAbsolute()) << file.toStdString();
        // The sheet is written straight into the temp folder, under its absolute path.
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(file.endsWith(".xlsx"));
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(Foglio(file).valore("B2"), "Rossi");
        QFile::remove(file);
        QFile::remove(aperto);
    }
}

// The "Excel" tool of the main list: every row of the list, under the field names of its query.
TEST_P(EsportaExcelProva, LoStrumentoExcelDellaListaPrincipaleEsportaLeRigheSottoINomiDeiCampi) {
    // The main window and its tab read their connection from these parameters, so the list comes
    // from the test database; the window registry is cleared before and after.
    objForm().impostaParametri(db->parametri());
    objTab().impostaParametri(db->parametri());
    RegistroFinestre::azzera();
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('04', 'Minima 4%', 4)");
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta l''aliquota', 10.5)");
    RisposteProva r;
    auto principale = std::make_unique<Principale>();
    principale->show();
    // Selecting the VAT node and double-clicking it loads the list into the main grid; it is
    // called again after the rows are deleted.
    const auto lista = [&] {
        principale->TreeView1->setCurrentItem(principale->Nodo("AliIva"));
        principale->TreeView1_DblClick();
    };
    lista();
    Strumento& excel = principale->ActiveBar22->Tools(10);
    EXPECT_EQ(excel.Name(), "Excel");
    EXPECT_EQ(excel.Caption(), "Esporta in Excel");
    EXPECT_EQ(excel.ToolTipText(), "Esporta in Excel i dati nella griglia");
    excel.trigger();
    ASSERT_EQ(fogli.file.size(), 1);
    EXPECT_TRUE(QFileInfo(fogli.file[0]).fileName().startsWith("CorvellaGridData"));
    const Foglio f(fogli.file[0]);
    // Spelled as the list's query writes them, on either engine.
    const QStringList intestazioni{"CodIVA", "Descrizione", "PercIVA"};
    for (int c = 0; c < intestazioni.size(); ++c) {
        const QString rif = QString(QChar('A' + c)) + "1";
        EXPECT_EQ(f.valore(rif), intestazioni[c]);
        EXPECT_TRUE(f.grassetto.value(f.stile(rif)));
    }
    const QStringList attesi{"04", "Minima 4%", "4", "10", "Ridotta l'aliquota", "10.5", "22", "Ordinaria", "22"};
    for (int i = 0; i < attesi.size(); ++i) {
        // Three fields per row: i % 3 gives the column and 2 + i / 3 the row, so i = 4 is B3,
        // "Ridotta l'aliquota"; rows follow the codes 04, 10, 22.
        const QString rif = QString(QChar('A' + i % 3)) + QString::number(2 + i / 3);
        EXPECT_EQ(f.valore(rif), attesi[i]) << rif.toStdString();
    }
    EXPECT_FALSE(f.grassetto.value(f.stile("A2")));
    EXPECT_FALSE(f.presente("A5"));

    // An empty list: the notice, and no file.
    form.EseguiQuery("DELETE FROM TAB_IVA");
    lista();
    // Only the heading row remains, so the tool gives the notice and the count of files stays at
    // one.
    ASSERT_EQ(principale->Fg1->Rows(), 1);
    excel.trigger();
    EXPECT_EQ(fogli.file.size(), 1);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo,
              "Per esportare i dati in Microsoft Excel è necessario almeno un record nella griglia principale");
    EXPECT_EQ(r.richieste[0].titolo, "Nessun dato da esportare");
    principale.reset();
    RegistroFinestre::azzera();
}

// Runs every test of the fixture once per database engine.
MOTORI_PROVA(EsportaExcelProva);

TEST(EsportaExcel, IlModelloDiUnaGrigliaConLeSueIntestazioni) {
    // Only the first cell of the second row is set, so B3 and C3 have no data and no cells.
    QStandardItemModel m(2, 3);
    m.setHorizontalHeaderLabels({"Codice", "Data", "Importo"});
    m.setData(m.index(0, 0), "A1");
    m.setData(m.index(0, 1), QDate(2024, 1, 31));
    m.setData(m.index(0, 2), 12.5);
    m.setData(m.index(1, 0), "B2");
    FogliEsportati fogli;
    EsportaInExcel(m);
    ASSERT_EQ(fogli.file.size(), 1);
    const Foglio f(fogli.file[0]);
    EXPECT_EQ(f.valore("A1"), "Codice");
    EXPECT_TRUE(f.grassetto.value(f.stile("C1")));
    EXPECT_EQ(f.valore("A2"), "A1");
    EXPECT_EQ(f.valore("B2"), QString::number(serialeExcel(QDate(2024, 1, 31))));
    EXPECT_EQ(f.valore("C2"), "12.5");
    EXPECT_EQ(f.valore("A3"), "B2");
    EXPECT_FALSE(f.presente("B3"));

    // A model with columns but no rows gives the notice as well.
    QStandardItemModel vuoto(0, 3);
    RisposteProva r;
    EsportaInExcel(vuoto);
    EXPECT_EQ(r.richieste.size(), 1);
}

} // namespace
