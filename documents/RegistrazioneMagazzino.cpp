#include "RegistrazioneMagazzino.h"

#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

using namespace RegistrazioniComuni;

namespace RegistrazioneMagazzino {

int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole) {
    if (regole.causaleMagazzino.isEmpty())
        return 0;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);

    Colonne testata{{QStringLiteral("CodCausale"), regole.causaleMagazzino},
                    {QStringLiteral("CodDep"), testo(testa.codDep)},
                    {QStringLiteral("DataDoc"), data(testa.dataDocumento)},
                    {QStringLiteral("NumDoc"), testo(numero)},
                    {QStringLiteral("Totale"), testa.totDocumentoMostrato},
                    {QStringLiteral("IDAnagrafica"), testa.idAnagrafica},
                    {QStringLiteral("IDDoc"), testa.idDoc}};
    if (regole.ultimaModificaMagazzino)
        testata.append({QStringLiteral("UltimaModifica"), QDate::currentDate()});

    qlonglong mov = 0;
    {
        QSqlQuery q = Sql::esegui(
            db,
            QStringLiteral("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id AND CodCausale = :c "
                           "ORDER BY IDMovMag"),
            {{QStringLiteral("id"), testa.idDoc}, {QStringLiteral("c"), regole.causaleMagazzino}});
        if (q.next())
            mov = q.value(0).toLongLong();
    }
    if (mov > 0) {
        aggiorna(db, QStringLiteral("MAG_Head"), testata, QStringLiteral("IDMovMag = :mov"),
                 {{QStringLiteral("mov"), mov}});
        Sql::esegui(db, QStringLiteral("DELETE FROM MAG_Rows WHERE IDMovMag = :mov"),
                    {{QStringLiteral("mov"), mov}});
    } else {
        mov =
            conNuoveChiavi(db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag"), [&](qlonglong chiave) {
                Colonne c{{QStringLiteral("IDMovMag"), chiave}};
                c.append(testata);
                inserisci(db, QStringLiteral("MAG_Head"), c);
            });
    }

    // The rows in one statement. A missing or zero conversion factor counts as 1; a row whose
    // link was left empty counts as typed.
    const QString fattore = QStringLiteral(
        "CASE WHEN COALESCE(r.FattoreConversione, 0) = 0 THEN 1 ELSE r.FattoreConversione END");
    Sql::esegui(
        db,
        QStringLiteral(
            "INSERT INTO MAG_Rows (IDRiga, CodArt, Descrizione, CodUnMis, Qta, CodLotto, CodVariante, "
            "ValUnit, "
            "PercSconto1, PercSconto2, CodIVA, ImpRiga, Imposta, Totale, LinkDocRow, IDMovMag) "
            "SELECT r.IDRiga, r.CodArt, r.Descrizione, r.CodUnMis, r.Qta * %1, r.CodLotto, r.CodVariante, "
            "r.ValoreUnitario / %1, r.PercSconto1, r.PercSconto2, r.CodIVA, r.Imponibile, r.Imposta, "
            "r.Totale, r.IDDoc, :mov "
            "FROM VEN_Rows r LEFT JOIN VEN_Head s ON s.IDDoc = r.LinkDocHead "
            "WHERE r.IDDoc = :id AND r.TipoRiga = 1 AND r.Qta > 0 AND r.CodArt <> '' "
            "AND (COALESCE(r.LinkDocHead, 0) = 0 OR s.TipoDocumento <> :giaMovimentato) "
            "AND EXISTS (SELECT 1 FROM MAG_AnagArticoli a WHERE a.CodArt = r.CodArt AND a.NoMovMag = 0)")
            .arg(fattore),
        {{QStringLiteral("mov"), mov},
         {QStringLiteral("id"), testa.idDoc},
         {QStringLiteral("giaMovimentato"), regole.tipoDocumentoGiaMovimentato}});
    t.conferma();
    return int(mov);
}

void elimina(QN7Form& form, int idDoc, const QString& causale) {
    eliminaRegistrazione(form, idDoc, causale, QStringLiteral("MAG_Head"), QStringLiteral("MAG_Rows"),
                         QStringLiteral("IDMovMag"));
}

} // namespace RegistrazioneMagazzino
