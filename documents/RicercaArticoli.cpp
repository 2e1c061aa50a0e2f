/*
 * Builds the item look-ups of the rows grids. Where a code is expected, typed text is cut to the
 * company's code length. modelloInizio turns the text into an escaped begins-with pattern that is
 * bound as :p, and condizioneInizio supplies the matching case-insensitive LIKE with its escape
 * clause. Each look-up then reads a single value, or the first row in code order, through the
 * form's query helpers.
 */
#include "RicercaArticoli.h"

#include "Dialetto.h"
#include "QN7Form.h"

namespace RicercaArticoli {

namespace {

// Items out of production are never counted (a NULL flag keeps the item out too).
const QString InProduzione = QStringLiteral("FuoriProduzione <> 1");

} // namespace

int lunghezzaCodice(QN7Form& form) {
    // An unset or non-numeric value reads as 0 through toInt, and qMax turns a negative one into
    // 0; with 0, the callers' left() keeps no character and the pattern is a bare "%".
    const int l = form.GetTesto(QStringLiteral("SELECT LUNCODICEARTICOLO FROM TAB_ParametriAzienda"),
                                QStringLiteral("LUNCODICEARTICOLO"))
                      .trimmed()
                      .toInt();
    return qMax(0, l);
}

QString modelloInizio(const QString& testo) {
    // The typed text is escaped first so its own wildcards match literally; then one "%" is
    // appended, making it a match on the start of the field.
    return Dialetto::letteraleLike(testo) + QLatin1Char('%');
}

QString condizioneInizio(const QString& campo) {
    // Field names come from the callers' fixed lists, never from input.
    return QStringLiteral("LOWER(%1) LIKE LOWER(:p)").arg(campo) + QLatin1String(Dialetto::EscapeLike);
}

std::optional<ArticoloBarCode> daCodiceABarre(QN7Form& form, const QString& testo) {
    RecordsetPtr rs = form.GetRecordset(
        QStringLiteral("SELECT MAG_AnagArticoli.CodArt,MAG_AnagArticoli.Descrizione,MAG_AnagArticoli.CodUnMisBase,"
                       "MAG_AnagArticoli.CodIVA FROM MAG_AnagArticoli INNER JOIN Mag_BarCodeArticoli ON "
                       "MAG_AnagArticoli.CodArt = Mag_BarCodeArticoli.CodArt WHERE Mag_BarCodeArticoli.TextCode = "
                       ":codice ORDER BY MAG_AnagArticoli.CodArt"),
        {{QStringLiteral("codice"), testo.left(lunghezzaCodice(form))}});
    // No barcode row means nothing; when several items carry the code, the ORDER BY makes the
    // lowest item code win.
    if (rs->Eof())
        return std::nullopt;
    // Fields are read by name, so the SELECT order (unit before VAT code) does not matter; the
    // struct's order is code, description, VAT code, base unit.
    ArticoloBarCode a{rs->testo(QStringLiteral("CodArt")), rs->testo(QStringLiteral("Descrizione")),
                      rs->testo(QStringLiteral("CodIVA")), rs->testo(QStringLiteral("CodUnMisBase"))};
    rs->Close();
    return a;
}

int contaCodici(QN7Form& form, const QString& testo) {
    // The count covers codes that start with the cut text and leave out items out of production,
    // so contaCodici and primoCodice can disagree on an item out of production.
    return form
        .GetValore(QStringLiteral("SELECT COUNT(CodArt) AS NumArticoli FROM MAG_AnagArticoli WHERE ") +
                       condizioneInizio(QStringLiteral("CodArt")) + QStringLiteral(" AND ") + InProduzione,
                   QStringLiteral("NumArticoli"),
                   {{QStringLiteral("p"), modelloInizio(testo.left(lunghezzaCodice(form)))}})
        .toInt();
}

QString primoCodice(QN7Form& form, const QString& testo) {
    // No production filter here; GetTesto takes the code of the first row in code order, and is
    // empty when no row matches.
    return form.GetTesto(QStringLiteral("SELECT CodArt FROM MAG_AnagArticoli WHERE ") +
                             condizioneInizio(QStringLiteral("CodArt")) + QStringLiteral(" ORDER BY CodArt"),
                         QStringLiteral("CodArt"),
                         {{QStringLiteral("p"), modelloInizio(testo.left(lunghezzaCodice(form)))}});
}

QString codiceScheda(QN7Form& form, const QString& testo, std::optional<int> tipoArticolo) {
    // The whole typed text becomes the pattern, not cut to the code length as the completion is.
    Parametri p{{QStringLiteral("p"), modelloInizio(testo)}};
    QString sql = QStringLiteral("SELECT CodArt FROM MAG_AnagArticoli WHERE ") + condizioneInizio(QStringLiteral("CodArt"));
    // The kind filter is added, and :k bound, only when a kind is given.
    if (tipoArticolo) {
        sql += QStringLiteral(" AND TipoArticolo = :k");
        p.insert(QStringLiteral("k"), *tipoArticolo);
    }
    return form.GetTesto(sql + QStringLiteral(" ORDER BY CodArt"), QStringLiteral("CodArt"), p);
}

} // namespace RicercaArticoli
