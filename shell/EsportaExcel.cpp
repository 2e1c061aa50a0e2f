/*
 * Exports a table of values to a new .xlsx file in the temporary folder with libxlsxwriter, then
 * hands the file to the desktop opener. Each public entry point supplies a reader that fills an
 * Elenco (field names, column types, rows). esporta runs that reader under the wait cursor, scrivi
 * writes the sheet and returns the path, and apri opens it, falling back to nonAperto, which
 * offers a copy, when nothing took it. Any exception along the way is caught in esporta and shown
 * by trappola. The two std::function globals replace the opener and the save dialog when set
 * through the EsportaExcel namespace functions.
 */
#include "EsportaExcel.h"

#include "AperturaFile.h"
#include "ErroreTrappola.h"
#include "Errori.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "Recordset.h"
#include "ValoriSql.h"

#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QVector>

#include <algorithm>
#include <optional>

namespace {

// When set, apri uses this instead of AperturaFile::apri; a false result means no program took the
// file and leads to nonAperto.
std::function<bool(const QString&)> g_apriFile;
// When set, sceltaCopia returns this instead of showing the save dialog; an empty string cancels
// the copy.
std::function<QString(const QString&)> g_sceltaCopia;

const QString TitoloEsporta = QStringLiteral("Esporta in Excel");

constexpr lxw_color_t ColoreIntestazione = 0x00CCFF; // colour index 33 of the standard palette
constexpr int LunghezzaMassimaTesto = 32767;         // longest text a cell holds
constexpr double LarghezzaMassima = 255;             // widest column

// What the export reads: the field names, their types, and the rows.
struct Elenco {
    QStringList campi;
    QVector<QMetaType> tipi;
    QVector<QVector<QVariant>> righe;
};

// RAII guard: the wait cursor is pushed on construction and popped on destruction, so a throw also
// restores it; copying is deleted so one push is never popped twice.
struct CursoreAttesa {
    CursoreAttesa() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursoreAttesa() { QApplication::restoreOverrideCursor(); }
    CursoreAttesa(const CursoreAttesa&) = delete;
    CursoreAttesa& operator=(const CursoreAttesa&) = delete;
};

// Turns any libxlsxwriter status other than LXW_NO_ERROR into an ErroreApplicazione carrying the
// numeric code and the library's text, so each write below ends the export at its first failure.
void controlla(lxw_error e) {
    if (e != LXW_NO_ERROR)
        throw ErroreApplicazione(int(e), QString::fromUtf8(lxw_strerror(e)));
}

using ValoriSql::decimale;
using ValoriSql::numerico;

// Only dates with a year from 1900 to 9999 become date cells; other and invalid dates fall through
// to the text branch of scrivi, e.g. 1899-12-31 is written as the text "31/12/1899".
bool dataExcel(const QDate& d) {
    return d.isValid() && d.year() >= 1900 && d.year() <= 9999;
}

// The workbook, closed (and its file written) on every path out.
class Cartella {
public:
    // QFile::encodeName gives the path in the local 8-bit encoding that workbook_new takes; a null
    // workbook throws at once, so m_wb is non-null for the object's life until chiudi.
    explicit Cartella(const QString& file) : m_wb(workbook_new(QFile::encodeName(file).constData())) {
        if (!m_wb)
            throw ErroreApplicazione(int(LXW_ERROR_CREATING_XLSX_FILE),
                                     QStringLiteral("Impossibile creare il file %1").arg(file));
    }
    // Closing here writes the file even when scrivi leaves by an exception; the status of this
    // close is not checked, unlike in chiudi.
    ~Cartella() {
        if (m_wb)
            workbook_close(m_wb);
    }
    Cartella(const Cartella&) = delete;
    Cartella& operator=(const Cartella&) = delete;
    lxw_workbook* operator->() const { return m_wb; }
    lxw_workbook* get() const { return m_wb; }
    // m_wb is cleared before workbook_close so the destructor does not close the same workbook
    // again, even when controlla throws on the returned status.
    void chiudi() {
        lxw_workbook* wb = m_wb;
        m_wb = nullptr;
        controlla(workbook_close(wb));
    }

private:
    lxw_workbook* m_wb;
};

// Every character outside A-Z, a-z, 0-9, underscore and hyphen is removed, e.g. "Dati 2/3" becomes
// "Dati23"; an empty result takes the default base. QTemporaryFile replaces XXXXXX with a unique
// suffix and creates the file, so a later export does not overwrite an earlier one.
QString nomeFile(const QString& filename) {
    QString base = filename;
    base.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    if (base.isEmpty())
        base = QStringLiteral("CorvellaGridData");
    QTemporaryFile f(QDir::temp().filePath(base + QStringLiteral("_XXXXXX.xlsx")));
    // The file must outlive this QTemporaryFile object, because the workbook is written into it
    // afterwards and then opened; only the path is returned.
    f.setAutoRemove(false);
    if (!f.open())
        throw ErroreApplicazione(
            75, QStringLiteral("Impossibile creare il file %1: %2").arg(f.fileTemplate(), f.errorString()));
    return f.fileName();
}

// Writes the sheet and returns the file.
QString scrivi(const Elenco& e, const QString& filename, bool intestazioni) {
    // The path is fixed before the workbook exists; the Cartella guard then owns the workbook
    // until chiudi or the end of the scope.
    const QString file = nomeFile(filename);
    Cartella wb(file);
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), "Foglio1");
    if (!ws)
        throw ErroreApplicazione(int(LXW_ERROR_MEMORY_MALLOC_FAILED),
                                 QStringLiteral("Impossibile creare il foglio"));

    // Formats belong to the workbook; each is created once here and shared by every cell that uses
    // it.
    lxw_format* intestazione = workbook_add_format(wb.get());
    format_set_bold(intestazione);
    format_set_pattern(intestazione, LXW_PATTERN_SOLID);
    format_set_bg_color(intestazione, ColoreIntestazione);
    format_set_border(intestazione, LXW_BORDER_THIN);
    lxw_format* formatoData = workbook_add_format(wb.get());
    format_set_num_format(formatoData, "dd/mm/yyyy");
    lxw_format* formatoDataOra = workbook_add_format(wb.get());
    format_set_num_format(formatoDataOra, "dd/mm/yyyy hh:mm:ss");
    lxw_format* formatoDecimale = workbook_add_format(wb.get());
    // Excel number format: thousands grouped, two decimals always and up to two more when present,
    // e.g. 1234.5 shows as 1,234.50 and 0.12345 as 0.1235.
    format_set_num_format(formatoDecimale, "#,##0.00##");

    const int colonne = e.campi.size();
    // One width per column, in characters, grown by misura to the longest line seen in that
    // column.
    QVector<double> larghezze(colonne, 0);
    // Takes the longest line of a possibly multi-line text and widens column c to it times
    // fattore; e.g. "Codice\nArticolo" counts 8 characters, which the header factor 1.15 turns
    // into 9.2.
    const auto misura = [&](int c, const QString& testo, double fattore = 1.0) {
        int lunga = 0;
        for (const QString& riga : testo.split(QLatin1Char('\n')))
            lunga = std::max(lunga, int(riga.size()));
        larghezze[c] = std::max(larghezze[c], lunga * fattore);
    };

    // Headers go on row 0 only when requested; data always starts at row 1, so row 0 stays empty
    // without headers.
    if (intestazioni) {
        for (int c = 0; c < colonne; ++c) {
            controlla(
                worksheet_write_string(ws, 0, lxw_col_t(c), e.campi[c].toUtf8().constData(), intestazione));
            misura(c, e.campi[c], 1.15);
        }
    }

    const QLocale locale;
    for (int r = 0; r < e.righe.size(); ++r) {
        const auto riga = lxw_row_t(r + 1);
        for (int c = 0; c < colonne; ++c) {
            const auto col = lxw_col_t(c);
            // QVector::value gives an invalid QVariant for a column past the end of a short row,
            // so such cells are skipped like NULLs.
            QVariant v = e.righe[r].value(c);
            if (!v.isValid() || v.isNull())
                continue;
            // A decimal column read as text (some drivers give exact decimals so) is a number.
            if (v.typeId() == QMetaType::QString && decimale(e.tipi.value(c))) {
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                if (ok)
                    v = d;
            }
            // Each typed branch writes its cell and continues to the next column; a break (a date
            // out of range or a non-numeric type) falls to the text writing below.
            switch (v.typeId()) {
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                if (dataExcel(d)) {
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
                    controlla(worksheet_write_datetime(ws, riga, col, &dt, formatoData));
                    // Width is measured on the displayed pattern, since every date shows with the
                    // same length.
                    misura(c, QStringLiteral("00/00/0000"));
                    continue;
                }
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime t = v.toDateTime();
                if (dataExcel(t.date())) {
                    // Milliseconds become the fraction of the seconds, e.g. 10:20:30.250 gives
                    // seconds 30.25.
                    lxw_datetime dt{t.date().year(),   t.date().month(),
                                    t.date().day(),    t.time().hour(),
                                    t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
                    controlla(worksheet_write_datetime(ws, riga, col, &dt, formatoDataOra));
                    misura(c, QStringLiteral("00/00/0000 00:00:00"));
                    continue;
                }
                break;
            }
            case QMetaType::Bool:
                controlla(worksheet_write_boolean(ws, riga, col, v.toBool() ? 1 : 0, nullptr));
                misura(c, QStringLiteral("FALSO"));
                continue;
            default:
                // A decimal type on the value or on its column selects the decimal format,
                // otherwise a plain number is written. The width follows the two-decimal text in
                // the default locale, e.g. 1234.5 measures "1,234.50", 8 characters, in an English
                // locale.
                if (numerico(v.metaType())) {
                    const bool conDecimali = decimale(v.metaType()) || decimale(e.tipi.value(c));
                    controlla(worksheet_write_number(ws, riga, col, v.toDouble(),
                                                     conDecimali ? formatoDecimale : nullptr));
                    misura(c, conDecimali ? locale.toString(v.toDouble(), 'f', 2) : v.toString());
                    continue;
                }
                break;
            }
            // Out-of-range dates keep a day/month/year text; every other type uses QVariant's
            // string conversion.
            QString testo = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                            : v.typeId() == QMetaType::QDateTime
                                ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                : v.toString();
            // Texts are cut to the cell limit so that the write below is not refused for length.
            if (testo.size() > LunghezzaMassimaTesto)
                testo.truncate(LunghezzaMassimaTesto);
            controlla(worksheet_write_string(ws, riga, col, testo.toUtf8().constData(), nullptr));
            misura(c, testo);
        }
    }

    // Columns fitted to their content, as the spreadsheet's own auto-fit does.
    for (int c = 0; c < colonne; ++c)
        controlla(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                                       std::min(LarghezzaMassima, std::max(larghezze[c] + 2, 4.0)), nullptr));
    // Widths above are clamped to 4..255 after two characters of padding, e.g. a longest text of
    // 10 gives 12. The explicit close reports write errors through controlla before the file
    // reaches the opener.
    wb.chiudi();
    return file;
}

// proposto is the home folder plus the exported file's name.
QString sceltaCopia(const QString& proposto) {
    if (g_sceltaCopia)
        return g_sceltaCopia(proposto);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                        QStringLiteral("Salva una copia del file"), proposto,
                                        QStringLiteral("Cartella di lavoro di Excel (*.xlsx)"));
}

// When no program took the file, the user learns where it is and may keep a copy elsewhere.
void nonAperto(const QString& file) {
    const QString nativo = QDir::toNativeSeparators(file);
    // Any answer but yes leaves the file where it is and ends here.
    if (Messaggi::domandaSiNo(
            QStringLiteral("Nessun programma ha aperto il file esportato, che è stato salvato "
                           "in:\r\n%1\r\n\r\nSalvarne una copia in un'altra cartella?")
                .arg(nativo),
            TitoloEsporta) != Messaggi::Si)
        return;
    const QString copia = sceltaCopia(QDir::home().filePath(QFileInfo(file).fileName()));
    // A cancelled dialog, or the exported file itself as the target, copies nothing; the removal
    // below would otherwise delete the only file.
    if (copia.isEmpty() || QFileInfo(copia).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return;
    // The save dialog has already asked before replacing an existing file.
    QFile::remove(copia);
    // QFile::copy does not overwrite, hence the removal before it; a failed copy shows both paths
    // and keeps the original.
    if (!QFile::copy(file, copia)) {
        Messaggi::avviso(
            QStringLiteral("Impossibile salvare la copia in:\r\n%1\r\n\r\nIl file resta in:\r\n%2")
                .arg(QDir::toNativeSeparators(copia), nativo),
            TitoloEsporta, Messaggi::Tipo::Attenzione);
        return;
    }
    Messaggi::avviso(QStringLiteral("Copia salvata in:\r\n%1").arg(QDir::toNativeSeparators(copia)),
                     TitoloEsporta);
}

// Without a test hook the desktop opener gets a callback it runs when nothing opened the file; the
// hook instead answers at once with a bool.
void apri(const QString& file) {
    if (!g_apriFile) {
        AperturaFile::apri(file, [file] { nonAperto(file); });
        return;
    }
    if (!g_apriFile(file))
        nonAperto(file);
}

// Shows a box with ErroreTrappola's text for procedure EsportaInExcel in principale, followed by
// the installation advice.
void trappola(const std::exception& e) {
    Messaggi::mostra(
        {Messaggi::Tipo::Box, QStringLiteral("principale"),
         ErroreTrappola::testo(e, QStringLiteral("EsportaInExcel"), QStringLiteral("principale")) +
             QStringLiteral("\r\n\r\nPER POTER ESEGUIRE L'ESPORTAZIONE INSTALLARE SUL PROPRIO COMPUTER "
                            "MICROSOFT EXCEL."),
         ErroreTrappola::intestazione()});
}

void nessunDato() {
    Messaggi::avviso(
        QStringLiteral(
            "Per esportare i dati in Microsoft Excel è necessario almeno un record nella griglia principale"),
        QStringLiteral("Nessun dato da esportare"), Messaggi::Tipo::Avviso);
}

// Reads the list and exports it, under the hourglass and the procedure's trap.
template <class Leggi> void esporta(Leggi&& leggi, const QString& filename, bool bHeaders) {
    // Reading is inside the try as well, so a failing reader reaches trappola instead of the
    // caller.
    try {
        Elenco e;
        // In an optional so it can end early; otherwise the cursor is restored only when the try
        // block ends, after writing and apri.
        std::optional<CursoreAttesa> attesa(std::in_place);
        if (!leggi(e)) {
            attesa.reset(); // the pointer is back before the notice
            nessunDato();
            return;
        }
        apri(scrivi(e, filename, bHeaders));
    } catch (const std::exception& ex) {
        trappola(ex);
    } catch (...) {
        // Exceptions not derived from std::exception are reported with a generic code and text.
        trappola(ErroreApplicazione(-2147467259, QStringLiteral("Unspecified error")));
    }
}

} // namespace

// Emptiness is judged by Eof at the current position, before MoveFirst; names and types come from
// the recordset, and each row holds FieldCount values read with Field(c).
void EsportaInExcel(Recordset& RS, const QString& filename, int Ffmt, bool bHeaders) {
    Q_UNUSED(Ffmt);
    esporta(
        [&RS](Elenco& e) {
            if (RS.Eof())
                return false;
            e.campi = RS.nomiCampi();
            for (int c = 0; c < RS.FieldCount(); ++c)
                e.tipi << RS.tipoCampo(c);
            for (RS.MoveFirst(); !RS.Eof(); RS.MoveNext()) {
                QVector<QVariant> riga(RS.FieldCount());
                for (int c = 0; c < RS.FieldCount(); ++c)
                    riga[c] = RS.Field(c);
                e.righe << riga;
            }
            return true;
        },
        filename, bHeaders);
}

// Values come from EditRole, so cells keep typed values such as dates and numbers rather than
// display strings. The column types are empty QMetaTypes, so only a value's own type can select
// the decimal format.
void EsportaInExcel(const QAbstractItemModel& modello, const QString& filename, int Ffmt, bool bHeaders) {
    Q_UNUSED(Ffmt);
    esporta(
        [&modello](Elenco& e) {
            if (modello.rowCount() == 0)
                return false;
            for (int c = 0; c < modello.columnCount(); ++c) {
                e.campi << modello.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                e.tipi << QMetaType();
            }
            for (int r = 0; r < modello.rowCount(); ++r) {
                QVector<QVariant> riga(modello.columnCount());
                for (int c = 0; c < modello.columnCount(); ++c)
                    riga[c] = modello.data(modello.index(r, c), Qt::EditRole);
                e.righe << riga;
            }
            return true;
        },
        filename, bHeaders);
}

namespace EsportaExcel {

void impostaApriFile(std::function<bool(const QString&)> f) {
    g_apriFile = std::move(f);
}

void impostaSceltaCopia(std::function<QString(const QString&)> f) {
    g_sceltaCopia = std::move(f);
}

} // namespace EsportaExcel

// A null recordset and an empty one get the same notice; otherwise the default file name and
// headers are used.
void EsportaQuery(QN7Form& form, const QString& sql, const QVariantMap& parametri) {
    const RecordsetPtr rs = form.GetRecordset(sql, parametri);
    if (!rs || rs->RecordCount() == 0) {
        Messaggi::avviso(QStringLiteral("Nessun record trovato per l'esportazione"),
                         QStringLiteral("Esportazione dati in Excel"), Messaggi::Tipo::Avviso);
        return;
    }
    EsportaInExcel(*rs);
}
