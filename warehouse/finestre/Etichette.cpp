/*
 * Turns the label window's boxes into rows of Report_MovBarCode, one per position on the sheet.
 * prepara() first checks both counts and the key, then collects item codes: one per unit of each
 * document or movement row, or the single item repeated. It reads each distinct code's barcode
 * once, then writes the skipped positions and the labels inside one Transazione confirmed at the
 * end. Every rejection is thrown before that transaction starts.
 */
#include "Etichette.h"

#include "Connessioni.h"
#include "Errori.h"
#include "QN7Form.h"
#include "Sql.h"
#include "Transazione.h"

#include <QHash>
#include <QList>

#include <cmath>
#include <optional>

namespace Etichette {

namespace {

// A count typed into a box: a number, to the nearest whole one (halves to the even one).
std::optional<double> conteggio(const QString& testo) {
    bool ok = false;
    const double v = QString(testo).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    // Infinite values and NaN are rejected like text that is not a number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return std::nearbyint(v);
}

[[noreturn]] void troppe() {
    throw Rifiuto(QString(), QStringLiteral("Numero di etichette troppo elevato (massimo 32767)"));
}

struct Etichetta {
    QString codArt;
    bool vuota = false;
};

} // namespace

void prepara(QN7Form& form, const Richiesta& r) {
    const auto copie = conteggio(r.copie);
    const auto salta = conteggio(r.salta);
    // Both counts must be numbers even when a key is given and the copies are not used.
    if (!copie || !salta)
        throw Rifiuto(QString(),
                      QStringLiteral("'N° copie', 'N° etichette da saltare' devono avere un valore numerico"));
    const QString chiave = r.chiave.trimmed();
    if (chiave.isEmpty() && r.articolo.isEmpty())
        throw Rifiuto(QString(), QStringLiteral("Inserire 'IDDoc' oppure un articolo di cui stampare l'etichetta"));
    // Skipped positions are always capped. Copies are capped only without a key, because a
    // document's count comes from its rows. Negative counts pass and make the loops below run zero
    // times.
    if (*salta > MassimoEtichette || (chiave.isEmpty() && *copie > MassimoEtichette))
        troppe();

    const QSqlDatabase db = Connessioni::apri(form.parametri());
    const bool movimento = r.origine == Origine::Movimento;
    QList<QString> articoli; // the labels of a document or movement, in row order
    if (!chiave.isEmpty()) {
        bool ok = false;
        const qlonglong k = chiave.toLongLong(&ok);
        const QString esiste = movimento ? QStringLiteral("SELECT IDMovMag FROM MAG_Head WHERE IDMovMag = :k")
                                         : QStringLiteral("SELECT IDDoc FROM ACQ_Head WHERE IDDoc = :k");
        // A key that is not a whole number gets the same "not found" rejection as a key with no
        // header.
        if (!ok || !Sql::esegui(db, esiste, {{QStringLiteral("k"), k}}).next())
            throw Rifiuto(QStringLiteral("Documento non trovato"),
                          movimento ? QStringLiteral("Non esiste una Movimento di magazzino con IDDoc inserito")
                                    : QStringLiteral("Non esiste una fattura/DDT ricevuto con IDDoc inserito"));
        QSqlQuery q = Sql::esegui(db,
                                  movimento ? QStringLiteral("SELECT CodArt, Qta FROM MAG_Rows WHERE IDMovMag = :k "
                                                             "ORDER BY IDRiga")
                                            : QStringLiteral("SELECT CodArt, Qta FROM ACQ_Rows WHERE IDDoc = :k "
                                                             "ORDER BY IDRiga"),
                                  {{QStringLiteral("k"), k}});
        while (q.next()) {
            if (q.value(1).isNull())
                continue;
            // For example, a quantity of 2.5 gives 2 labels and 0.4 gives 0, which the next check
            // skips.
            const double n = std::nearbyint(q.value(1).toDouble());
            if (n <= 0)
                continue;
            // The cap is checked before a row is appended. For example, 32000 labels so far plus a
            // row of 800 throws.
            if (articoli.size() + n > MassimoEtichette)
                troppe();
            for (int i = 0; i < int(n); ++i)
                articoli << q.value(0).toString();
        }
        if (articoli.isEmpty())
            throw Rifiuto(QStringLiteral("Stampa etichette"),
                          QStringLiteral("Nessuna etichetta da stampare per il documento"));
    } else {
        // With 0 or negative copies the list stays empty without error, and the sheet gets only
        // the skipped positions.
        for (int i = 0; i < int(*copie); ++i)
            articoli << r.articolo;
    }

    // Each item's barcode read once.
    Sql::Preparate s(db);
    QHash<QString, QString> codici;
    for (const QString& a : std::as_const(articoli))
        if (!codici.contains(a)) {
            QSqlQuery& q = s.esegui(
                QStringLiteral("SELECT TextCode FROM Mag_BarCodeArticoli WHERE CodArt = :a ORDER BY TextCode"),
                {{QStringLiteral("a"), a}});
            // The first barcode in TextCode order is used; an item without one gets an empty
            // string.
            codici.insert(a, q.next() ? q.value(0).toString() : QString());
            // Releases the prepared query before it runs again for the next code.
            q.finish();
        }

    Transazione t(form.parametri());
    // The sheet is always emptied. Report_Articoli is emptied and refilled only for a document or
    // movement; the single-item case leaves it as it was.
    Sql::esegui(db, QStringLiteral("DELETE FROM Report_MovBarCode"));
    if (!chiave.isEmpty())
        Sql::esegui(db, QStringLiteral("DELETE FROM Report_Articoli"));
    // Positions run from 1 without gaps. For example, salta 3 and two labels gives empty positions
    // 1 to 3 and labels at 4 and 5.
    int posizione = 0;
    for (int i = 0; i < int(*salta); ++i)
        s.esegui(QStringLiteral("INSERT INTO Report_MovBarCode (Posizione, CodArt0) VALUES (:p, '')"),
                 {{QStringLiteral("p"), ++posizione}});
    for (const QString& a : std::as_const(articoli)) {
        s.esegui(QStringLiteral("INSERT INTO Report_MovBarCode (Posizione, CodArt0, textcode0) VALUES (:p, :a, :b)"),
                 {{QStringLiteral("p"), ++posizione}, {QStringLiteral("a"), a}, {QStringLiteral("b"), codici.value(a)}});
        // One Report_Articoli row per label, so an item with 5 units appears 5 times.
        if (!chiave.isEmpty())
            s.esegui(QStringLiteral("INSERT INTO Report_Articoli (CodArt) VALUES (:a)"), {{QStringLiteral("a"), a}});
    }
    t.conferma();
}

SelezioneStampa::Stampa stampa() {
    // The print reads the MovBarCode report under \Rpt\Magazzino, titled "Stampa Etichette".
    return {QStringLiteral("\\Rpt\\Magazzino\\MovBarCode.rpt"), QStringLiteral("Stampa Etichette"), QString(),
            QString()};
}

} // namespace Etichette
