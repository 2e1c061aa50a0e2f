#include "PropostaOrdini.h"

#include "Dialetto.h"
#include "Disponibilita.h"
#include "QN7Form.h"
#include "RigheTemporanee.h"

#include <QStringList>

namespace PropostaOrdini {

bool vuota(const Selezione& s) {
    return s.idFornitore.isEmpty() && s.codArt.isEmpty() && s.categoria.isEmpty() && s.famiglia.isEmpty() &&
           s.classe.isEmpty() && s.natura.isEmpty();
}

namespace {

// The figures of the item in column e.Cod of the list `elenco` (columns Ordine, Cod, CodArt,
// CodPadre, QtaDB).
QString inserimento(const QString& elenco) {
    // Column %1 of the item's latest load with a quantity: newest date first and, on one date, the
    // highest IDMovMag, read by the index on the item's rows; the latest supplier likewise, among
    // the loads from a party.
    const auto carico = [](const QString& valore) {
        return QStringLiteral("(%1)").arg(
            Disponibilita::ultimaRiga(valore, QStringLiteral("e.Cod"),
                                      QStringLiteral("h.CodCausale IN ('ACQ','CAR','CPF') AND m.Qta <> 0")));
    };
    return QStringLiteral(
               "INSERT INTO Temp_PropostaOrdFor (Ordine, CodArt, CodPadre, QtaDB, Disponibilita, OrdinatoCliente, "
               "OrdinatoFornitore, IDUltimoFornitore, UltPrezzoAcquisto, DataUltAcquisto) "
               "SELECT e.Ordine, e.CodArt, e.CodPadre, e.QtaDB, %1, %2, %3, "
               "COALESCE(%4, 0), COALESCE(%5, 0), COALESCE(%6, :oggi) FROM (%7) e")
        .arg(Disponibilita::espressioneDisponibile(QStringLiteral("e.Cod")),
             Disponibilita::espressioneDaConsegnare(QStringLiteral("e.Cod")),
             Disponibilita::espressioneDaRicevere(QStringLiteral("e.Cod")),
             QStringLiteral("(%1)").arg(
                 Disponibilita::ultimoFornitore(QStringLiteral("h.IDAnagrafica"), QStringLiteral("e.Cod"))),
             carico(QStringLiteral("m.ImpRiga * 1.0 / m.Qta")), carico(QStringLiteral("h.DataDoc")), elenco);
}

void scrivi(QN7Form& form, const Selezione& s, const QDate& oggi) {
    form.EseguiQuery(QStringLiteral("DELETE FROM Temp_PropostaOrdFor"));
    Parametri p{{QStringLiteral("oggi"), oggi}};
    QStringList condizioni;
    const auto condizione = [&](const char* colonna, const char* nome, const QString& valore) {
        if (valore.isEmpty())
            return;
        condizioni << QStringLiteral("m.%1 = :%2").arg(QLatin1String(colonna), QLatin1String(nome));
        p.insert(QLatin1String(nome), valore);
    };
    if (!s.idFornitore.isEmpty()) {
        condizioni << QStringLiteral("m.IDFornitore = :forn");
        p.insert(QStringLiteral("forn"), s.idFornitore.toLongLong());
    }
    condizione("CodCategoria", "cat", s.categoria);
    condizione("CodFamiglia", "fam", s.famiglia);
    condizione("CodClasse", "cla", s.classe);
    condizione("CodNatura", "nat", s.natura);

    if (!s.distinta) {
        condizione("CodArt", "art", s.codArt);
        condizioni.prepend(QStringLiteral("m.CodArt <> ''"));
        form.EseguiQuery(
            inserimento(QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY m.CodArt) AS Ordine, m.CodArt AS Cod, "
                                       "m.CodArt, NULL AS CodPadre, CAST(0 AS NUMERIC) AS QtaDB FROM MAG_AnagArticoli m "
                                       "WHERE ") +
                        condizioni.join(QStringLiteral(" AND "))),
            p);
        return;
    }
    p.insert(QStringLiteral("padre"), s.codArt);
    // The parent row first, whether or not it has a card. Its code is typed as the codes are
    // (citext on PostgreSQL): as plain text it would find no row in another case and read the
    // movements and rows whole, past their indexes on CodArt.
    const bool pg = Dialetto::motore(Connessioni::apri(form.parametri())) == Motore::PostgreSQL;
    Parametri padre{{QStringLiteral("oggi"), oggi}, {QStringLiteral("padre"), s.codArt}};
    form.EseguiQuery(inserimento(QStringLiteral("SELECT 0 AS Ordine, p.CodArt AS Cod, NULL AS CodArt, "
                                                "p.CodArt AS CodPadre, CAST(NULL AS NUMERIC) AS QtaDB FROM "
                                                "(SELECT CAST(:padre AS %1) AS CodArt) p")
                                     .arg(pg ? QStringLiteral("CITEXT") : QStringLiteral("TEXT"))),
                     padre);
    condizioni.prepend(QStringLiteral("c.CodPadre = :padre"));
    form.EseguiQuery(inserimento(QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY c.Sequenza) AS Ordine, "
                                                "c.CodFiglio AS Cod, c.CodFiglio AS CodArt, NULL AS CodPadre, "
                                                "c.Qta AS QtaDB FROM Distinta_Child c LEFT JOIN MAG_AnagArticoli m "
                                                "ON m.CodArt = c.CodFiglio WHERE ") +
                                 condizioni.join(QStringLiteral(" AND "))),
                     p);
}

} // namespace

void calcola(QN7Form& form, const Selezione& s, const QDate& oggi) {
    // Written again, on a form of its own, when the connection's session is replaced before a read.
    const ParametriConnessione p = form.parametri();
    RigheTemporanee::riempi(p, {QStringLiteral("Temp_PropostaOrdFor")}, [p, s, oggi] {
        QN7Form f;
        f.impostaParametri(p);
        scrivi(f, s, oggi);
    });
}

QString criterio(const Selezione& s, const QString& nomeFornitore) {
    QString c;
    if (!s.idFornitore.isEmpty())
        c += QStringLiteral("Fornitore=") + nomeFornitore + QStringLiteral("; ");
    const auto parte = [&c](const char* nome, const QString& valore) {
        if (!valore.isEmpty())
            c += QLatin1String(nome) + QLatin1Char('=') + valore + QStringLiteral("; ");
    };
    parte("CodArt", s.codArt);
    parte("CodCategoria", s.categoria);
    parte("CodFamiglia", s.famiglia);
    parte("CodClasse", s.classe);
    parte("CodNatura", s.natura);
    return c;
}

} // namespace PropostaOrdini
