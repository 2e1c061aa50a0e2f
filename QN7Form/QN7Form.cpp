#include "QN7Form.h"

#include "Dialetto.h"
#include "Errori.h"
#include "Messaggi.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

ParametriConnessione QN7Form::parametri() const {
    return {TipoConn, NomeServer, NomeDB, IDAccesso, PasswordDB, m_postazione};
}

void QN7Form::impostaParametri(const ParametriConnessione& p) {
    TipoConn = p.tipo;
    NomeServer = p.server;
    NomeDB = p.database;
    IDAccesso = p.utente;
    PasswordDB = p.password;
    m_postazione = p.postazione;
}

RecordsetPtr QN7Form::GetRecordset(const QString& sql, const Parametri& p, Recordset::Modo modo) {
    ConnettoreDati c;
    c.impostaParametri(parametri());
    c.SQLString(sql);
    c.ApriConn();
    return c.ApriRS(p, modo);
}

QVariant QN7Form::GetValore(const QString& sql, const QString& campo, const Parametri& p) {
    RecordsetPtr rs = GetRecordset(sql, p);
    if (rs->Eof())
        return QVariant();
    const QVariant v = rs->Field(campo);
    rs->Close();
    return v;
}

QString QN7Form::GetTesto(const QString& sql, const QString& campo, const Parametri& p) {
    const QVariant v = GetValore(sql, campo, p);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

int QN7Form::EseguiQuery(const QString& sql, const Parametri& p) {
    ConnettoreDati c;
    c.impostaParametri(parametri());
    c.SQLString(sql);
    return c.EseguiSQL(p);
}

int QN7Form::MSGYesNO(const QString& messaggio, const QString& titolo) {
    return Messaggi::domandaOkAnnulla(messaggio, titolo) == Messaggi::OK ? Messaggi::OK : Messaggi::Annulla;
}

namespace {
QStringList partiData(const QVariant& data) {
    QString testo;
    if (data.typeId() == QMetaType::QDate)
        testo = data.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (data.typeId() == QMetaType::QDateTime)
        testo = data.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    else
        testo = data.toString();
    if (testo.isEmpty())
        return {};
    const QStringList parti = testo.split(QLatin1Char('/'));
    if (parti.size() < 3)
        throw ErroreApplicazione(9, QStringLiteral("Subscript out of range"));
    return parti;
}
} // namespace

QString QN7Form::FormatDate(const QVariant& data) {
    const QStringList p = partiData(data);
    if (p.isEmpty())
        return QString();
    return p[1] + QLatin1Char('/') + p[0] + QLatin1Char('/') + p[2];
}

QString QN7Form::FormatDateISO(const QVariant& data) {
    const QStringList p = partiData(data);
    if (p.isEmpty())
        return QString();
    return p[2] + p[1] + p[0];
}

void QN7Form::CaricaCampoAnag(QWidget* /*form*/, const QString& idAnag, QWidget* campoAnag) {
    if (idAnag.trimmed().isEmpty())
        return;
    RecordsetPtr rs = GetRecordset(QStringLiteral("SELECT * FROM TAB_Anagrafiche WHERE IDAnagrafica = :id"),
                                   {{QStringLiteral("id"), idAnag.trimmed()}});
    QString blocco;
    const QString piva = rs->testo(QStringLiteral("PartitaIVA"));
    if (!piva.isEmpty())
        blocco = QStringLiteral("Partita IVA: ") + piva + QStringLiteral("\r\n");
    blocco += rs->testo(QStringLiteral("Indirizzo")) + QLatin1Char(' ') + rs->testo(QStringLiteral("Cap")) +
              QLatin1Char(' ') + rs->testo(QStringLiteral("Citta")) + QLatin1Char(' ') +
              rs->testo(QStringLiteral("Provincia"));
    rs->Close();
    if (auto* le = qobject_cast<QLineEdit*>(campoAnag))
        le->setText(blocco);
    else if (auto* te = qobject_cast<QTextEdit*>(campoAnag))
        te->setPlainText(blocco);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(campoAnag))
        pe->setPlainText(blocco);
}

// ---- numbering ----

QString QN7Form::colonnaSerie(const QString& serie) {
    static const QStringList serie_ = {
        QStringLiteral("1_Offerte"),        QStringLiteral("2_OrdiniDaCliente"),
        QStringLiteral("3_DDTEmessi"),      QStringLiteral("4_FattureEmesse"),
        QStringLiteral("5_NoteCredito"),    QStringLiteral("11_OrdiniAFornitore"),
        QStringLiteral("13_DDTAFornitore"), QStringLiteral("22_FattureAccompagnatorie"),
        QStringLiteral("Protocollo"),       QStringLiteral("MovMagCar"),
        QStringLiteral("MovMagScar"),       QStringLiteral("MovMagScon"),
        QStringLiteral("MovMagCPF")};
    for (const QString& s : serie_)
        if (s.compare(serie.trimmed(), Qt::CaseInsensitive) == 0)
            return s;
    throw ErroreApplicazione(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                  "requested name or ordinal. (%1)")
                                       .arg(serie));
}

QString QN7Form::NumeroSeiCifre(int numero) {
    const QString n = QString::number(numero);
    if (n.size() > 6)
        throw ErroreApplicazione(5, QStringLiteral("Invalid procedure call or argument"));
    return n.rightJustified(6, QLatin1Char('0'));
}

int QN7Form::ProssimoNumero(int anno, const QString& serie) {
    const QString col = Dialetto::nome(colonnaSerie(serie));
    EseguiQuery(QStringLiteral("INSERT INTO TAB_Numerazioni (Anno) VALUES (:anno) ON CONFLICT DO NOTHING"),
                {{QStringLiteral("anno"), anno}});
    const QVariant v = GetValore(QStringLiteral("SELECT COALESCE(%1, 0) AS Ultimo FROM TAB_Numerazioni WHERE Anno = :anno").arg(col),
                                 QStringLiteral("Ultimo"), {{QStringLiteral("anno"), anno}});
    return v.toInt() + 1;
}

void QN7Form::SetNumeroDoc(int anno, const QString& serie, QWidget* form) {
    const int prossimo = ProssimoNumero(anno, serie);
    auto* text3 = form ? form->findChild<QLineEdit*>(QStringLiteral("Text3")) : nullptr;
    if (!text3)
        throw ErroreApplicazione(438, QStringLiteral("Object doesn't support this property or method"));
    text3->setText(NumeroSeiCifre(prossimo));
}

int QN7Form::RegNumeroDoc(const QString& serie, int anno) {
    const QString col = Dialetto::nome(colonnaSerie(serie));
    const Parametri p{{QStringLiteral("anno"), anno}};
    const QString prendi =
        QStringLiteral("UPDATE TAB_Numerazioni SET %1 = COALESCE(%1, 0) + 1 WHERE Anno = :anno RETURNING %1").arg(col);
    for (int tentativo = 0; tentativo < 2; ++tentativo) {
        RecordsetPtr rs = GetRecordset(prendi, p);
        if (!rs->Eof())
            return rs->Field(0).toInt();
        // No row for the year yet: create it (a concurrent creator wins harmlessly) and retry.
        EseguiQuery(QStringLiteral("INSERT INTO TAB_Numerazioni (Anno) VALUES (:anno) ON CONFLICT DO NOTHING"), p);
    }
    throw ErroreDatabase(-2147217900, QStringLiteral("Numbering row of year %1 could not be created.").arg(anno));
}
