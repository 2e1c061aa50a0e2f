-- Company database: parties and basic tables.
-- Numeric keys come from the key counters (20_parametri.sql), never from the highest key
-- stored, so a key is never handed out twice.
-- Tables whose "Nuovo" reserves a key-only row (TAB_Anagrafiche, TAB_AbiCab) keep every
-- other column nullable or defaulted; RiservataDa/RiservataPid/RiservataIl tell which
-- workstation (host, process) reserved the row and when.
-- Versione: every write of the row gives it the company's next version, never handed out before
-- (VersioniRecord, made after these scripts); a save finds the record at the version its edit
-- started from, or is refused.
-- Foreign keys are not declared: the windows check references themselves before a delete.
-- Every foreign-key column has an index, except where it leads the primary key.

-- Parties: one row per customer, supplier, carrier or agent (a party may hold several roles).
-- RagioneSociale NULL marks a row reserved by "Nuovo" and never saved.
-- For agents RagioneSociale holds the agent code. Contatto is the carrier flag
-- (1 = loader), Cliente/Fornitore/Vettore/Agente are the role flags.
CREATE TABLE TAB_Anagrafiche (
    IDAnagrafica INTEGER NOT NULL,
    RagioneSociale @TESTO@,
    RagioneSociale2 @TESTO@,
    PartitaIva @TESTO@,
    CodiceFiscale @TESTO@,
    Indirizzo @TESTO@,
    Cap @TESTO@,
    Citta @TESTO@,
    Provincia @TESTO@,
    Telefono @TESTO@,
    telefono2 @TESTO@,
    Portatile @TESTO@,
    Fax @TESTO@,
    E_mail @TESTO@,
    Internet @TESTO@,
    CodNazione @TESTO@,
    Memo @TESTO@,
    Contatto @FLAG@,
    FineValidita @FLAG@,
    Cliente @FLAG@,
    Fornitore @FLAG@,
    Vettore @FLAG@,
    Agente @FLAG@,
    Versione INTEGER NOT NULL DEFAULT 0,
    RiservataDa @TESTO@,
    RiservataPid INTEGER,
    RiservataIl @DATAORA@,
    PRIMARY KEY (IDAnagrafica)
);

CREATE INDEX IF NOT EXISTS ix_TAB_Anagrafiche_RagioneSociale ON TAB_Anagrafiche (RagioneSociale);

CREATE INDEX IF NOT EXISTS ix_TAB_Anagrafiche_CodNazione ON TAB_Anagrafiche (CodNazione);

-- Customer role: one row per customer, same key as the party.
-- CodIVADefault replaces the item's VAT code in this customer's sales rows (empty = none).
-- IDagente is the customer's agent (TAB_AnagAgenti.IDAnagrafica), Perc1/Perc2 its commissions.
-- GGFissoScadenza is the fixed payment day added to end-of-month due dates.
-- NrAutorizz/DataAutorizz and NsNrAutorizz/NsDataAutorizz: the declaration of intent
-- (VAT exemption) and our registration of it.
CREATE TABLE TAB_AnagClienti (
    IDAnagrafica INTEGER NOT NULL,
    RifInterno @TESTO@,
    CodConto @TESTO@,
    Contatto @TESTO@,
    CodPagamento @TESTO@,
    CodListino @TESTO@,
    CodIVADefault @TESTO@,
    IDagente INTEGER,
    Perc1 @IMPORTO@,
    Perc2 @IMPORTO@,
    GGFissoScadenza INTEGER,
    NrAutorizz @TESTO@,
    DataAutorizz @DATA@,
    NsNrAutorizz @TESTO@,
    NsDataAutorizz @DATA@,
    PRIMARY KEY (IDAnagrafica)
);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagClienti_CodConto ON TAB_AnagClienti (CodConto);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagClienti_CodPagamento ON TAB_AnagClienti (CodPagamento);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagClienti_CodListino ON TAB_AnagClienti (CodListino);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagClienti_CodIVADefault ON TAB_AnagClienti (CodIVADefault);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagClienti_IDagente ON TAB_AnagClienti (IDagente);

-- Supplier role: one row per supplier, same key as the party. CodListino is a purchase list.
CREATE TABLE TAB_AnagFornitori (
    IDAnagrafica INTEGER NOT NULL,
    RifInterno @TESTO@,
    CodConto @TESTO@,
    Contatto @TESTO@,
    CodPagamento @TESTO@,
    CodListino @TESTO@,
    GGFissoScadenza INTEGER,
    PRIMARY KEY (IDAnagrafica)
);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagFornitori_CodConto ON TAB_AnagFornitori (CodConto);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagFornitori_CodPagamento ON TAB_AnagFornitori (CodPagamento);

CREATE INDEX IF NOT EXISTS ix_TAB_AnagFornitori_CodListino ON TAB_AnagFornitori (CodListino);

-- Agent role: the agent's name (the code is the party's RagioneSociale), the sub-agent
-- indication as typed, and the commissions.
CREATE TABLE TAB_AnagAgenti (
    IDAnagrafica INTEGER NOT NULL,
    Descrizione @TESTO@,
    SubAgente @TESTO@,
    Perc1 @IMPORTO@,
    Perc2 @IMPORTO@,
    PRIMARY KEY (IDAnagrafica)
);

-- Shipping addresses of a customer, numbered within the party (IDIndirizzo 1, 2, ...).
CREATE TABLE TAB_AnagIndirizzi (
    IDIndirizzo INTEGER NOT NULL,
    IDAnagrafica INTEGER NOT NULL,
    RagioneSociale @TESTO@,
    RagioneSociale2 @TESTO@,
    Indirizzo @TESTO@,
    Cap @TESTO@,
    Citta @TESTO@,
    Provincia @TESTO@,
    PRIMARY KEY (IDAnagrafica, IDIndirizzo)
);

-- Bank accounts of a customer, numbered within the party. BancaDefault marks the account
-- the invoices propose.
CREATE TABLE TAB_BancheClienti (
    IDBanca INTEGER NOT NULL,
    Descrizione @TESTO@,
    Agenzia @TESTO@,
    Indirizzo @TESTO@,
    Cap @TESTO@,
    Citta @TESTO@,
    Provincia @TESTO@,
    CodNazione @TESTO@,
    NumeroCC @TESTO@,
    ABI @TESTO@,
    CAB @TESTO@,
    IBAN @TESTO@,
    CircuitoBancario @TESTO@,
    IDAnagrafica INTEGER NOT NULL,
    BancaDefault @FLAG@,
    PRIMARY KEY (IDAnagrafica, IDBanca)
);

CREATE INDEX IF NOT EXISTS ix_TAB_BancheClienti_CodNazione ON TAB_BancheClienti (CodNazione);

-- Bank accounts of a supplier, numbered within the party.
CREATE TABLE TAB_BancheFornitori (
    IDBanca INTEGER NOT NULL,
    Descrizione @TESTO@,
    Agenzia @TESTO@,
    Indirizzo @TESTO@,
    Cap @TESTO@,
    Citta @TESTO@,
    Provincia @TESTO@,
    CodNazione @TESTO@,
    NumeroCC @TESTO@,
    ABI @TESTO@,
    CAB @TESTO@,
    IBAN @TESTO@,
    CircuitoBancario @TESTO@,
    IDAnagrafica INTEGER NOT NULL,
    PRIMARY KEY (IDAnagrafica, IDBanca)
);

CREATE INDEX IF NOT EXISTS ix_TAB_BancheFornitori_CodNazione ON TAB_BancheFornitori (CodNazione);

-- Archive of Italian bank branches. Descrizione NULL marks a row reserved by "Nuovo".
CREATE TABLE TAB_AbiCab (
    IDAbiCab INTEGER NOT NULL,
    CodABI @TESTO@,
    CodCAB @TESTO@,
    Descrizione @TESTO@,
    Indirizzo @TESTO@,
    Citta @TESTO@,
    Versione INTEGER NOT NULL DEFAULT 0,
    RiservataDa @TESTO@,
    RiservataPid INTEGER,
    RiservataIl @DATAORA@,
    PRIMARY KEY (IDAbiCab)
);

CREATE INDEX IF NOT EXISTS ix_TAB_AbiCab_CodABI_CodCAB ON TAB_AbiCab (CodABI, CodCAB);

CREATE INDEX IF NOT EXISTS ix_TAB_AbiCab_Descrizione ON TAB_AbiCab (Descrizione);

-- Countries (filled with the new company, never written by the program).
CREATE TABLE TAB_Nazioni (
    CodNazione @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    CodISO @TESTO@,
    PRIMARY KEY (CodNazione)
);

-- VAT codes. PercIVA is a percentage (22 means 22 %).
CREATE TABLE TAB_IVA (
    CodIVA @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    PercIVA @IMPORTO@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodIVA)
);

-- Transport reasons.
CREATE TABLE TAB_CausaliTrasporto (
    CodCauTrasporto @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodCauTrasporto)
);

-- Units of measure.
CREATE TABLE MAG_UnitaMisura (
    CodUnMis @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodUnMis)
);

-- Warehouses. Predefinito marks the warehouse the documents propose.
CREATE TABLE MAG_Depositi (
    CodDep @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    Predefinito @FLAG@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodDep)
);

-- Payment terms. NrRate 0 = paid at once. SpeseIncasso is added to the instalment base.
-- TipoGestioneIva: 0 VAT spread over the instalments, 1 added to the first, 2 first
-- instalment holds only the VAT.
CREATE TABLE TAB_CondizioniPagamentoHead (
    CodPagamento @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    NrRate INTEGER,
    SpeseIncasso @IMPORTO@,
    TipoGestioneIva INTEGER,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodPagamento)
);

-- Instalments of a payment term: days from the document date, end of month, payment type.
CREATE TABLE TAB_CondizioniPagamentoRows (
    CodPagamento @TESTO@ NOT NULL,
    NrRata INTEGER NOT NULL,
    GgRata INTEGER,
    FineMese @FLAG@,
    IDTipologiaPagamento INTEGER,
    PRIMARY KEY (CodPagamento, NrRata)
);

CREATE INDEX IF NOT EXISTS ix_TAB_CondizioniPagamentoRows_IDTipologiaPagamento ON TAB_CondizioniPagamentoRows (IDTipologiaPagamento);

-- Payment types (filled with the new company). Type 2 is given to instalments paid at
-- once and to credit-note instalments.
CREATE TABLE TAB_TipologiePagamento (
    IDTipologiaPagamento INTEGER NOT NULL,
    Descrizione @TESTO@,
    PRIMARY KEY (IDTipologiaPagamento)
);

CREATE INDEX IF NOT EXISTS ix_TAB_TipologiePagamento_Descrizione ON TAB_TipologiePagamento (Descrizione);

-- Chart of accounts. TipoConto: 2 Mastro, 1 Gruppo, 0 Sottoconto (only 0 is accepted by
-- document rows and journal lines). TipoCliFor is shown by the account lookup.
CREATE TABLE TAB_PianoDeiConti (
    CodConto @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    TipoConto INTEGER,
    TipoCliFor INTEGER,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodConto)
);

-- Accounting reasons of manual journal entries ("INC" and "PAG" constrain the journal grid).
CREATE TABLE SCAD_CausaliContabili (
    CodCausale @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodCausale)
);
