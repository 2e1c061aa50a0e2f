-- Company database: sales documents (VEN_), purchase documents (ACQ_) and the long texts
-- of sales rows (Note).
-- Each document is a head, a footer (rewritten whole on every save) and rows numbered
-- 1..n within the document. IDDoc is unique per family, not across the two families.
-- "Nuovo" reserves a head holding only IDDoc: IDAnagrafica NULL marks a head never saved,
-- so every column but the key is nullable or defaulted.
-- TipoDocumento of VEN_Head: 1 offer, 2 customer order, 3 delivery note, 4 invoice,
-- 5 credit note, 13 delivery note to a supplier, 22 accompanying invoice.
-- TipoDocumento of ACQ_Head: 11 supplier order, 12 received delivery note,
-- 13 received invoice, 25 received credit note.
-- TipoRiga of the rows: 1 item, 2 service, 3 text row, 4 free goods.

-- Sales document head.
-- NumeroDocumento: six digits with leading zeros. Suffisso: text printed after the number.
-- CodDepDest: destination warehouse of a transfer (delivery notes).
-- TotImposta is negative on credit notes. TotDaPagare = total less the advance (Acconto).
-- IDBanca: the customer's bank account (TAB_BancheClienti), IDBancaDitta: the company's
-- (TAB_BancheAzienda). Chiuso: offer, order or delivery note fully carried forward.
-- DataEvasione: expected delivery (orders). DataFineVal: end of validity (offers).
-- InEvidenza: highlighted order. IdNoteArticoli: carried by customer orders.
CREATE TABLE VEN_Head (
    IDDoc INTEGER NOT NULL,
    TipoDocumento INTEGER,
    IDAnagrafica INTEGER,
    DataDocumento @DATA@,
    NumeroDocumento @TESTO@,
    Suffisso @TESTO@,
    CodPagamento @TESTO@,
    CodListino @TESTO@,
    CodDep @TESTO@,
    CodDepDest @TESTO@,
    TotImponibile @IMPORTO@,
    TotImposta @IMPORTO@,
    TotDocumento @IMPORTO@,
    TotDaPagare @IMPORTO@,
    Acconto @IMPORTO@,
    NostroRif @TESTO@,
    VostroRif @TESTO@,
    Commento @TESTO@,
    StampaNoteArticoli @FLAG@,
    ScadenzeInFattura @FLAG@,
    IDBanca INTEGER,
    IDBancaDitta INTEGER,
    Chiuso @FLAG@,
    DataEvasione @DATA@,
    DataFineVal @DATA@,
    InEvidenza @FLAG@,
    IdNoteArticoli INTEGER,
    Versione INTEGER NOT NULL DEFAULT 0,
    RiservataDa @TESTO@,
    RiservataPid INTEGER,
    RiservataIl @DATAORA@,
    PRIMARY KEY (IDDoc)
);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_TipoDocumento_DataDocumento ON VEN_Head (TipoDocumento, DataDocumento, NumeroDocumento, IDDoc);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_DataDocumento ON VEN_Head (DataDocumento);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_IDAnagrafica ON VEN_Head (IDAnagrafica);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_CodPagamento ON VEN_Head (CodPagamento);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_CodListino ON VEN_Head (CodListino);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_CodDep ON VEN_Head (CodDep);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_CodDepDest ON VEN_Head (CodDepDest);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_IDBanca ON VEN_Head (IDBanca);

CREATE INDEX IF NOT EXISTS ix_VEN_Head_IDBancaDitta ON VEN_Head (IDBancaDitta);

-- Sales document footer: expenses, cash discount, transport, carrier (IDVettore1) and
-- loader (IdVettore3), shipping address (IDIndirizzoMerce = TAB_AnagIndirizzi.IDIndirizzo
-- of the head's party, or a typed address), agent and commissions, delivery-note data,
-- and the VAT breakdown in up to five slots: CodIVA<n>, Imponibile<n> and Aliquota<n>
-- (Aliquota<n> is the VAT amount of that code, not the rate). The collection and shipping
-- costs stay out of the slots: CodIVASpese and PercIVASpese hold the VAT code and rate the save
-- charged them at (the company's expense code then; PercIVASpese 0 without one), so a reprint
-- and the VAT registers show them as the document was saved. PercIVASpese NULL: saved before
-- these columns existed, the costs follow the expense code of the parameters.
-- CodPorto "01" Franco, "02" Assegnato. CodTrasporto "01" Mittente, "02" Destinatario,
-- "03" Vettore. OraTrasporto is the time as typed.
CREATE TABLE VEN_Footer (
    IDDoc INTEGER NOT NULL,
    SpeseBolli @IMPORTO@,
    SpeseIncasso @IMPORTO@,
    SpeseSped @IMPORTO@,
    ImportoSconto @IMPORTO@,
    PercSconto @IMPORTO@,
    aspetto @TESTO@,
    CodPorto @TESTO@,
    CodTrasporto @TESTO@,
    CausaleTrasporto @TESTO@,
    Datatrasporto @DATA@,
    OraTrasporto @TESTO@,
    TotNumColli @IMPORTO@,
    TotPesoNetto @IMPORTO@,
    TotPesoLordo @IMPORTO@,
    TotCubaggio @IMPORTO@,
    IDVettore1 INTEGER,
    IdVettore3 INTEGER,
    IDIndirizzoMerce INTEGER,
    RagSocSped @TESTO@,
    IndirizzoSped @TESTO@,
    CapSped @TESTO@,
    CittaSped @TESTO@,
    ProvSped @TESTO@,
    IDagente INTEGER,
    Perc1 @IMPORTO@,
    Perc2 @IMPORTO@,
    ImpPerc1 @IMPORTO@,
    ImpPerc2 @IMPORTO@,
    BancaliATerra @TESTO@,
    LuogoCarico @TESTO@,
    LuogoCompilaz @TESTO@,
    NomeCompilatore @TESTO@,
    PropMerce @TESTO@,
    CodIVA1 @TESTO@,
    CodIVA2 @TESTO@,
    CodIVA3 @TESTO@,
    CodIVA4 @TESTO@,
    CodIVA5 @TESTO@,
    Imponibile1 @IMPORTO@,
    Imponibile2 @IMPORTO@,
    Imponibile3 @IMPORTO@,
    Imponibile4 @IMPORTO@,
    Imponibile5 @IMPORTO@,
    Aliquota1 @IMPORTO@,
    Aliquota2 @IMPORTO@,
    Aliquota3 @IMPORTO@,
    Aliquota4 @IMPORTO@,
    Aliquota5 @IMPORTO@,
    CodIVASpese @TESTO@,
    PercIVASpese @IMPORTO@,
    PRIMARY KEY (IDDoc)
);

CREATE INDEX IF NOT EXISTS ix_VEN_Footer_IDVettore1 ON VEN_Footer (IDVettore1);

CREATE INDEX IF NOT EXISTS ix_VEN_Footer_IdVettore3 ON VEN_Footer (IdVettore3);

CREATE INDEX IF NOT EXISTS ix_VEN_Footer_IDagente ON VEN_Footer (IDagente);

CREATE INDEX IF NOT EXISTS ix_VEN_Footer_CausaleTrasporto ON VEN_Footer (CausaleTrasporto);

CREATE INDEX IF NOT EXISTS ix_VEN_Footer_IDIndirizzoMerce ON VEN_Footer (IDIndirizzoMerce);

-- The VAT slots and the costs' VAT as the VAT registers read them, beside the key: a register
-- reads each footer of its period in the index alone, by the key of its document, and never
-- the whole table (PostgreSQL would otherwise scan every footer for a month's few hundred).
CREATE INDEX IF NOT EXISTS ix_VEN_Footer_Iva ON VEN_Footer (IDDoc, CodIVA1, CodIVA2, CodIVA3, CodIVA4, CodIVA5, Imponibile1, Imponibile2, Imponibile3, Imponibile4, Imponibile5, Aliquota1, Aliquota2, Aliquota3, Aliquota4, Aliquota5, SpeseIncasso, SpeseSped, CodIVASpese, PercIVASpese);
-- The footers with costs saved without the costs' code (by an earlier version), which the login
-- fills (CreazioneDatabase::riempiIvaSpese): found without reading the table.
CREATE INDEX IF NOT EXISTS ix_VEN_Footer_SenzaIvaSpese ON VEN_Footer (IDDoc) WHERE CodIVASpese IS NULL AND PercIVASpese IS NULL AND COALESCE(SpeseIncasso, 0) + COALESCE(SpeseSped, 0) <> 0;

-- Sales document rows, keyed by document and row number.
-- FattoreConversione: conversion factor copied from the item (sales stock postings multiply
-- the quantity by it). LinkDocHead/LinkDocRow: IDDoc/IDRiga of the source row when the
-- row was imported, 0 when typed. QtaFatturata: quantity already carried into later
-- documents (a row is open while Qta > QtaFatturata). TipoDocumento is never written.
CREATE TABLE VEN_Rows (
    IDRiga INTEGER NOT NULL,
    TipoRiga INTEGER,
    CodArt @TESTO@,
    Descrizione @TESTO@,
    CodUnMis @TESTO@,
    CodLotto @TESTO@,
    CodVariante @TESTO@,
    Qta @IMPORTO@,
    PesoNetto @IMPORTO@,
    ValoreUnitario @IMPORTO@,
    PercSconto1 @IMPORTO@,
    PercSconto2 @IMPORTO@,
    CodIVA @TESTO@,
    CodConto @TESTO@,
    Imponibile @IMPORTO@,
    Imposta @IMPORTO@,
    Totale @IMPORTO@,
    Annotazioni @TESTO@,
    FattoreConversione @IMPORTO@,
    LinkDocRow INTEGER DEFAULT 0,
    LinkDocHead INTEGER DEFAULT 0,
    IDDoc INTEGER NOT NULL,
    QtaFatturata @IMPORTO@ DEFAULT 0,
    TipoDocumento INTEGER,
    PRIMARY KEY (IDDoc, IDRiga)
);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_CodArt ON VEN_Rows (CodArt);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_LinkDocHead_LinkDocRow ON VEN_Rows (LinkDocHead, LinkDocRow);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_CodIVA ON VEN_Rows (CodIVA);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_CodConto ON VEN_Rows (CodConto);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_CodUnMis ON VEN_Rows (CodUnMis);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_CodLotto ON VEN_Rows (CodLotto);

CREATE INDEX IF NOT EXISTS ix_VEN_Rows_CodVariante ON VEN_Rows (CodVariante);

-- Purchase document head. NumeroDocumento is the supplier's own number for kinds 12, 13
-- and 25, the program's six-digit number for supplier orders (11).
-- TotImposta is negative for received credit notes. Chiuso: order or delivery note fully
-- carried forward. DataEvasione: expected delivery of a supplier order.
CREATE TABLE ACQ_Head (
    IDDoc INTEGER NOT NULL,
    TipoDocumento INTEGER,
    IDAnagrafica INTEGER,
    DataDocumento @DATA@,
    NumeroDocumento @TESTO@,
    CodPagamento @TESTO@,
    CodListino @TESTO@,
    CodDep @TESTO@,
    TotImponibile @IMPORTO@,
    TotImposta @IMPORTO@,
    TotDocumento @IMPORTO@,
    TotDaPagare @IMPORTO@,
    Acconto @IMPORTO@,
    NostroRif @TESTO@,
    VostroRif @TESTO@,
    Commento @TESTO@,
    StampaNoteArticoli @FLAG@,
    Chiuso @FLAG@,
    DataEvasione @DATA@,
    Versione INTEGER NOT NULL DEFAULT 0,
    RiservataDa @TESTO@,
    RiservataPid INTEGER,
    RiservataIl @DATAORA@,
    PRIMARY KEY (IDDoc)
);

CREATE INDEX IF NOT EXISTS ix_ACQ_Head_TipoDocumento_DataDocumento ON ACQ_Head (TipoDocumento, DataDocumento, NumeroDocumento, IDDoc);

CREATE INDEX IF NOT EXISTS ix_ACQ_Head_DataDocumento ON ACQ_Head (DataDocumento);

CREATE INDEX IF NOT EXISTS ix_ACQ_Head_IDAnagrafica ON ACQ_Head (IDAnagrafica);

CREATE INDEX IF NOT EXISTS ix_ACQ_Head_CodPagamento ON ACQ_Head (CodPagamento);

CREATE INDEX IF NOT EXISTS ix_ACQ_Head_CodListino ON ACQ_Head (CodListino);

CREATE INDEX IF NOT EXISTS ix_ACQ_Head_CodDep ON ACQ_Head (CodDep);

-- Purchase document footer. DataRic/OraRic: date and time of the transport of the goods
-- to us. VAT breakdown and the costs' VAT code and rate as in VEN_Footer (a received credit
-- note stores the codes only).
-- IDIndirizzoMerce, RagSocSped, IndirizzoSped, CapSped, CittaSped, ProvSped,
-- ImportoSconto, PercSconto, IDagente, Perc1 and Perc2 are never written: they let the
-- import of documents read a purchase source with the same query as a sales source.
CREATE TABLE ACQ_Footer (
    IDDoc INTEGER NOT NULL,
    SpeseBolli @IMPORTO@,
    SpeseIncasso @IMPORTO@,
    SpeseSped @IMPORTO@,
    aspetto @TESTO@,
    CodPorto @TESTO@,
    CodTrasporto @TESTO@,
    CausaleTrasporto @TESTO@,
    DataRic @DATA@,
    OraRic @TESTO@,
    TotNumColli @IMPORTO@,
    TotPesoNetto @IMPORTO@,
    TotPesoLordo @IMPORTO@,
    TotCubaggio @IMPORTO@,
    IDVettore1 INTEGER,
    CodIVA1 @TESTO@,
    CodIVA2 @TESTO@,
    CodIVA3 @TESTO@,
    CodIVA4 @TESTO@,
    CodIVA5 @TESTO@,
    Imponibile1 @IMPORTO@,
    Imponibile2 @IMPORTO@,
    Imponibile3 @IMPORTO@,
    Imponibile4 @IMPORTO@,
    Imponibile5 @IMPORTO@,
    Aliquota1 @IMPORTO@,
    Aliquota2 @IMPORTO@,
    Aliquota3 @IMPORTO@,
    Aliquota4 @IMPORTO@,
    Aliquota5 @IMPORTO@,
    IDIndirizzoMerce INTEGER,
    RagSocSped @TESTO@,
    IndirizzoSped @TESTO@,
    CapSped @TESTO@,
    CittaSped @TESTO@,
    ProvSped @TESTO@,
    ImportoSconto @IMPORTO@,
    PercSconto @IMPORTO@,
    IDagente INTEGER,
    Perc1 @IMPORTO@,
    Perc2 @IMPORTO@,
    CodIVASpese @TESTO@,
    PercIVASpese @IMPORTO@,
    PRIMARY KEY (IDDoc)
);

CREATE INDEX IF NOT EXISTS ix_ACQ_Footer_IDVettore1 ON ACQ_Footer (IDVettore1);

CREATE INDEX IF NOT EXISTS ix_ACQ_Footer_CausaleTrasporto ON ACQ_Footer (CausaleTrasporto);

-- As ix_VEN_Footer_Iva, for the purchase VAT register.
CREATE INDEX IF NOT EXISTS ix_ACQ_Footer_Iva ON ACQ_Footer (IDDoc, CodIVA1, CodIVA2, CodIVA3, CodIVA4, CodIVA5, Imponibile1, Imponibile2, Imponibile3, Imponibile4, Imponibile5, Aliquota1, Aliquota2, Aliquota3, Aliquota4, Aliquota5, SpeseIncasso, SpeseSped, CodIVASpese, PercIVASpese);
CREATE INDEX IF NOT EXISTS ix_ACQ_Footer_SenzaIvaSpese ON ACQ_Footer (IDDoc) WHERE CodIVASpese IS NULL AND PercIVASpese IS NULL AND COALESCE(SpeseIncasso, 0) + COALESCE(SpeseSped, 0) <> 0;

-- Purchase document rows, as the sales rows. PesoNetto is read by the import of
-- documents and never written by the purchase windows. LinkDocHead, LinkDocRow and
-- QtaFatturata default to 0: rows are added without them and are selected by
-- LinkDocHead = 0 and Qta > QtaFatturata.
CREATE TABLE ACQ_Rows (
    IDRiga INTEGER NOT NULL,
    TipoRiga INTEGER,
    CodArt @TESTO@,
    Descrizione @TESTO@,
    CodUnMis @TESTO@,
    CodLotto @TESTO@,
    CodVariante @TESTO@,
    Qta @IMPORTO@,
    PesoNetto @IMPORTO@,
    ValoreUnitario @IMPORTO@,
    PercSconto1 @IMPORTO@,
    PercSconto2 @IMPORTO@,
    CodIVA @TESTO@,
    CodConto @TESTO@,
    Imponibile @IMPORTO@,
    Imposta @IMPORTO@,
    Totale @IMPORTO@,
    Annotazioni @TESTO@,
    FattoreConversione @IMPORTO@,
    LinkDocRow INTEGER DEFAULT 0,
    LinkDocHead INTEGER DEFAULT 0,
    IDDoc INTEGER NOT NULL,
    QtaFatturata @IMPORTO@ DEFAULT 0,
    TipoDocumento INTEGER,
    PRIMARY KEY (IDDoc, IDRiga)
);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_CodArt ON ACQ_Rows (CodArt);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_LinkDocHead_LinkDocRow ON ACQ_Rows (LinkDocHead, LinkDocRow);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_CodIVA ON ACQ_Rows (CodIVA);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_CodConto ON ACQ_Rows (CodConto);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_CodUnMis ON ACQ_Rows (CodUnMis);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_CodLotto ON ACQ_Rows (CodLotto);

CREATE INDEX IF NOT EXISTS ix_ACQ_Rows_CodVariante ON ACQ_Rows (CodVariante);

-- Long text of one sales document row. TipoTab 1 = VEN_Rows (the only value written).
-- Temp_Note has the same columns in the same order.
CREATE TABLE Note (
    IDDoc INTEGER NOT NULL,
    IDRiga INTEGER NOT NULL,
    TipoTab INTEGER NOT NULL,
    NoteArticoli @TESTO@,
    PRIMARY KEY (IDDoc, IDRiga, TipoTab)
);
