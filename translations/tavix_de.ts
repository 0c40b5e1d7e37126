<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>TAgent_Client_Base</name>
    <message>
        <location filename="../src/net/TAgent_Client_Base.cpp" line="+46"/>
        <source>unexpected failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Cannot reach server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cannot reach server (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Agent does not support action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unable to read response (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unable to read response</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the reply could not be decrypted or does not hold a &quot;%1&quot; record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+54"/>
        <source>the request could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TAgent_Client_Coupon</name>
    <message>
        <location filename="../src/net/TAgent_Client_Coupon.cpp" line="+24"/>
        <source>the request could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TAgent_Client_DownloadUploadedFiles</name>
    <message>
        <location filename="../src/net/TAgent_Client_DownloadUploadedFiles.cpp" line="+60"/>
        <source>Folder is required (must already exist)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No entries specified.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+41"/>
        <source>answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Unknown failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>the request could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>The folder %1 could not be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <location line="+58"/>
        <source>The file %1 could not be written (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TClassListImport</name>
    <message>
        <location filename="../src/import/TClassListImport.cpp" line="+86"/>
        <source>the ID contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the ID is longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>the extra time &quot;%1&quot; is not a whole number of minutes from 0 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>the password contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+16"/>
        <source>... (%1 more)</source>
        <translation type="unfinished">… (%1 weitere)</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Row %1: %2 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Row %1: %2 (as row %3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TClassListPreviewModel</name>
    <message>
        <location filename="../src/ui/TClassListPreviewModel.cpp" line="+22"/>
        <source>Left out: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Duplicate of row %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Column %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Imported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Blank ID: skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1
(Student ID)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1
(Password)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1
(Extra time)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TClassListReader</name>
    <message>
        <location filename="../src/import/TClassListReader.cpp" line="+58"/>
        <source>The list has more than %1 rows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+95"/>
        <source>The part %1 of the file is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The part %1 of the file cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+88"/>
        <source>The workbook is damaged or not an XLSX file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The workbook has no sheet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+168"/>
        <source>The spreadsheet is damaged or not an ODS file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The spreadsheet has no sheet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>%1 is not a readable spreadsheet (damaged zip container).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>%1 is a zip file but neither an XLSX nor an ODS spreadsheet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Row %1 has more than %2 columns.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+29"/>
        <source>%1 is larger than %2 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-22"/>
        <source>%1 is an Excel 97 workbook, which cannot be read; save it as XLSX or CSV.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 is not a text file or spreadsheet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCodec</name>
    <message>
        <location filename="../src/crypto/TCodec.cpp" line="+12"/>
        <location line="+45"/>
        <source>Cannot rewind the source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Cannot create a temporary file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cannot read back the temporary file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+3"/>
        <source>Cannot complete the header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Unknown stream format (missing %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Incomplete container header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Invalid pad count %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDOX_Base</name>
    <message>
        <location filename="../src/data/TDOX_Base.cpp" line="+192"/>
        <source>XML parse error: %1 at offset %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>the document is nested deeper than %1 levels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+293"/>
        <source>the document holds no &quot;%1&quot; record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Unexpected failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>File not found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/data/TDOX_BaseQuenmark.cpp" line="+111"/>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No stream given</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDOX_BaseQuenmark</name>
    <message>
        <location filename="../src/data/TDOX_BaseQuenmark.cpp" line="-41"/>
        <source>not a Tavix document (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDO_Coupon_HtmlTool</name>
    <message>
        <location filename="../src/data/TDO_Coupon_HtmlTool.cpp" line="+115"/>
        <source>Receipt from Quenmark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Date Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Payment Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>If you have any questions, visit our support forum at </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <location line="+24"/>
        <source>Coupon</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDO_Coupon_Redeemer</name>
    <message>
        <location filename="../src/data/TDO_Coupon_Redeemer.cpp" line="+62"/>
        <source>Institution name is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>State (provence) is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zip (postal code) is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Country is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Institution kind is required</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDO_Coupon_Request</name>
    <message>
        <location filename="../src/data/TDO_Coupon_Request.cpp" line="+67"/>
        <source>Coupon code invalid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Transaction invalid or missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Request is invalid</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDialogLook</name>
    <message>
        <location filename="../src/ui/TDialogLook.cpp" line="+15"/>
        <source>Tavix</source>
        <translation>Tavix</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>by Tavix</source>
        <translation>von Tavix</translation>
    </message>
</context>
<context>
    <name>TEventFilesModel</name>
    <message>
        <location filename="../src/ui/TEventFilesModel.cpp" line="+63"/>
        <source>Student ID</source>
        <translation type="unfinished">Studierenden-ID</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Minutes Late</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check Out Date</source>
        <translation type="unfinished">Abrufdatum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check Out Time</source>
        <translation type="unfinished">Abrufzeit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Received Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Received Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Due Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Due Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>LATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>On-Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (not started)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEventStudentsModel</name>
    <message>
        <location filename="../src/ui/TdlgEventFiles_Students.cpp" line="+29"/>
        <source>Uploaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Not Started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Student ID</source>
        <translation type="unfinished">Studierenden-ID</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check Out Date</source>
        <translation type="unfinished">Abrufdatum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check Out Time</source>
        <translation type="unfinished">Abrufzeit</translation>
    </message>
</context>
<context>
    <name>TFlowAgent</name>
    <message>
        <location filename="../src/flow/TFlowAgent.cpp" line="+11"/>
        <source>Please upgrade to the latest version of this software.</source>
        <translation type="unfinished">Bitte aktualisieren Sie auf die neueste Version dieses Programms.</translation>
    </message>
</context>
<context>
    <name>TFlow_EventSave</name>
    <message>
        <location filename="../src/flow/TFlow_EventSave.cpp" line="+13"/>
        <source>Checking whether the service stored the event…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The service did not confirm it after several tries (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The event could not be prepared for sending.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFlow_Upload</name>
    <message>
        <location filename="../src/flow/TFlow_Upload.cpp" line="+13"/>
        <source>Checking whether your answer arrived…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Your answer was NOT submitted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The service did not confirm it after several tries (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The answer could not be prepared for sending.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TGridExport</name>
    <message>
        <location filename="../src/ui/TGridExport.cpp" line="+415"/>
        <source>The spreadsheet container could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Comma Separated Values (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Excel Spreadsheet (*.xls)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Excel Workbook (*.xlsx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Extensible Markup (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Web Page (*.html)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+107"/>
        <source>An Excel 97 spreadsheet holds at most %1 rows and %2 columns; use the Excel Workbook (*.xlsx) format instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The workbook could not be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+71"/>
        <source>The file could not be replaced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+6"/>
        <source>Export...</source>
        <translation type="unfinished">Exportieren …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File %1 already exists
Ok to overwrite ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unable to export to &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLaunchShellApp</name>
    <message>
        <location filename="../src/util/TLaunchShellApp.cpp" line="+155"/>
        <source>Unable to find directory:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to open directory:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TNetHTTPClient</name>
    <message>
        <location filename="../src/net/TNetHTTPClient.cpp" line="+135"/>
        <source>the reply is larger than %1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the reply is larger than %1 KiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Invalid address &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Connection timed out after %1 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Request cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+89"/>
        <source>No data from the server for %1 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Unknown network failure</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceCertificate</name>
    <message>
        <location filename="../tools/tavix-service/TServiceCertificate.cpp" line="+63"/>
        <source>Cannot make a key for the certificate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cannot make the certificate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Cannot sign the certificate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Cannot encode the certificate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cannot write the key file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cannot write the certificate file %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceCoupons</name>
    <message>
        <location filename="../tools/tavix-service/TServiceCoupons.cpp" line="+63"/>
        <source>Cannot write the fee configuration %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The fee configuration could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The coupon transaction is not known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The coupon transaction does not belong to this coupon code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The coupon transaction has already been used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The coupon transaction has expired; redeem the coupon code again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The coupon code is not for this product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The event code or student ID of the redemption cannot be stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+76"/>
        <source>The coupon code is not known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-74"/>
        <location line="+77"/>
        <source>The coupon code has expired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-75"/>
        <location line="+78"/>
        <source>The coupon code has no uses left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-65"/>
        <source>Request body is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Request body is not a readable coupon request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The reply could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The coupon redemption could not be stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unknown or missing action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The coupon code is not for any product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The coupon transaction could not be stored</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceDatabasePostgres</name>
    <message>
        <location filename="../tools/tavix-service/TServiceDatabasePostgres.cpp" line="+309"/>
        <source>Cannot make a PostgreSQL connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>All %1 PostgreSQL connections stayed busy for %2 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+90"/>
        <source>No transaction to commit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The transaction was rolled back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The statement has %1 placeholders but %2 values were given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Rows are read from single statements only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>A value is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Column &quot;%1&quot; (type %2) does not read as an integer, text or bytes; cast it to BIGINT, TEXT or BYTEA.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceDemo</name>
    <message>
        <location filename="../tools/tavix-service/TServiceDemo.cpp" line="+88"/>
        <source>The demo event could not be stored: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>The demo coupon could not be stored: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceEndpoints</name>
    <message>
        <location filename="../tools/tavix-service/TServiceEndpoints.cpp" line="+61"/>
        <source>The student ID contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The student ID is longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The protected information contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The protected information is longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Request body is not a readable %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Request body is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+79"/>
        <source>The reply could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+142"/>
        <source>Client version %1 is no longer accepted; %2 or later is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+5"/>
        <location line="+418"/>
        <source>No event with the code %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-401"/>
        <source>A student password is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The student password is wrong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+504"/>
        <source>Unknown or missing action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-493"/>
        <source>The event name contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The event password or accommodation PIN contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The password of student %1 contains a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>An event name is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A question document is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The question needs an open and a close time, the close not before the open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>At least one answer-file extension is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The answer-file size and count limits must be greater than 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The answer-file size limit is larger than this service accepts (%1 KB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Every student needs an ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The student ID %1 appears more than once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The event holds text that cannot be stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+196"/>
        <source>An event password is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-157"/>
        <location line="+18"/>
        <location line="+5"/>
        <location line="+145"/>
        <location line="+68"/>
        <source>The event could not be stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-185"/>
        <source>The event could not be stored yet and its card payment was not refunded; the service completes the event later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The event could not be stored; the card payment was refunded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Payment required: a card token with a receipt e-mail address, or a coupon transaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A card payment needs a receipt e-mail address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>the charge was not made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Card payment failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The event password is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The event password is wrong</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+86"/>
        <source>This event was changed elsewhere since you opened it.</source>
        <translation type="unfinished">Diese Veranstaltung wurde an anderer Stelle geändert, seit Sie sie geöffnet haben.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Student %1 has started or uploaded; removing them needs confirmation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The uploads could not be listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <location line="+108"/>
        <source>A student ID is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-97"/>
        <source>The question is not available before %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The question closed at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The check-out could not be stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <location line="+98"/>
        <source>The answer file is larger than this event&apos;s limit of %1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-59"/>
        <source>No uploaded file %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The protected information is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The answer file needs a name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The answer file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Answers are accepted from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Answer files must end in one of: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+20"/>
        <source>This event accepts at most %n answer file(s) per student</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+18"/>
        <source>The answer file could not be stored</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceHttpServer</name>
    <message>
        <location filename="../tools/tavix-service/TServiceHttpServer.cpp" line="+629"/>
        <source>Cannot start any worker thread.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+121"/>
        <source>Cannot use the certificate %1 with the key %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Cannot listen on %1 port %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceIdempotency</name>
    <message>
        <location filename="../tools/tavix-service/TServiceIdempotency.cpp" line="+86"/>
        <source>The first outcome of this request cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The Idempotency-Key must be 1 to 200 visible ASCII characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>The request could not be recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>This Idempotency-Key was already used for a different request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The same request is still being handled; try again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceOptions</name>
    <message>
        <location filename="../tools/tavix-service/TServiceOptions.cpp" line="+54"/>
        <source>%1 needs a number from %2 to %3, not &quot;%4&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+58"/>
        <source>%1 is not an option with a value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cannot read the configuration file %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>expected &quot;key = value&quot;, not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>unknown key &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Usage: tavix-service [options]
  --config &lt;file&gt;              read options from a file of &quot;key = value&quot; lines first (keys:
                               the long options below without dashes; &apos;#&apos; starts a comment
                               line); the command line overrides it
  --data &lt;folder&gt;              data folder (default: %1)
  --database &lt;address&gt;         a PostgreSQL address (postgresql://... or host=... dbname=...)
                               shared by several instances (default: SQLite in the data folder)
  --port &lt;n&gt;                   port, 0 picks a free one (default: %2)
  --listen &lt;address&gt;           address to listen on (default: 127.0.0.1)
  --min-client-version &lt;v&gt;     oldest client version accepted (default: 1.0.0.0)
  --cert &lt;file&gt; --key &lt;file&gt;   TLS certificate and key, made on first start when missing
                               (default: tls/service.crt and tls/service.key in the data folder)
  --max-body-mib &lt;n&gt;           largest request body in MiB (default: 64)
  --body-budget-mib &lt;n&gt;        request bodies held at once in MiB; past it requests are told
                               to retry later (default: a quarter of the memory, here %3)
  --threads &lt;n&gt;                threads that run requests, 1 to 256; waiting and slow
                               connections use none (default: twice the cores, at least 8, here %4)
  --header-seconds &lt;n&gt;         time for the TLS handshake and a request&apos;s headers (default: 20)
  --publish-certificate        copy the certificate to where the desktop program looks for the
                               card processor&apos;s (the deployment&apos;s payment_trusted_certificate)
  --import &lt;folder&gt;            import the events, answers and coupons of a folder of the older
                               one-file-per-record layout into the store, then end
  --seed-demo                  create a practice event with students whose window is open now,
                               print its code and one student&apos;s identifiers, and keep serving
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+63"/>
        <location line="+19"/>
        <location line="+8"/>
        <source>Option %1 needs a value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Unknown option &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TServiceStore</name>
    <message>
        <location filename="../tools/tavix-service/TServiceStore.cpp" line="+176"/>
        <source>Cannot create the folder %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>%1 The files of the older layout were left in place, untouched; the service no longer reads them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The database has schema version %1; this service knows only up to %2. Run a newer service.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>The database schema could not be brought to version %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The database is not open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+135"/>
        <source>No event code could be assigned.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The event %1 is not pending.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+140"/>
        <source>Cannot create the folder for %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+7"/>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+262"/>
        <source>Cannot import %1: not a readable event of this code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cannot import %1: not a readable answer file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Cannot import %1: the stored copy does not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Cannot import the answers of %1: %2 files, %3 rows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cannot import the event %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Imported from %1: %2 events, %3 answer files (each checked by SHA-256), %4 coupons, %5 coupon transactions.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TShowHideButton</name>
    <message>
        <location filename="../src/ui/TShowHideButton.cpp" line="+7"/>
        <source>●/A</source>
        <extracomment>The show-password toggle&apos;s face: hidden dots or plain letters.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Hide the password</source>
        <translation>Passwort verbergen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show the password</source>
        <translation>Passwort anzeigen</translation>
    </message>
</context>
<context>
    <name>TStudentListModel</name>
    <message>
        <location filename="../src/ui/TStudentListModel.cpp" line="+340"/>
        <source>Local time of this computer</source>
        <translation>Ortszeit dieses Computers</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Student ID</source>
        <translation>Studierenden-ID</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Accommodation (in minutes)</source>
        <translation>Nachteilsausgleich (in Minuten)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question OPEN Date</source>
        <translation>Aufgabe ÖFFNET Datum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question OPEN Time</source>
        <translation>Aufgabe ÖFFNET Uhrzeit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question CLOSE Date</source>
        <translation>Aufgabe SCHLIESST Datum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question CLOSE Time</source>
        <translation>Aufgabe SCHLIESST Uhrzeit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check Out Date</source>
        <translation>Abrufdatum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check Out Time</source>
        <translation>Abrufzeit</translation>
    </message>
</context>
<context>
    <name>TTavixService</name>
    <message>
        <location filename="../tools/tavix-service/TTavixService.cpp" line="+165"/>
        <source>Cannot create the data folder %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The deployment names no certificate for the card processor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot publish the certificate to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+76"/>
        <source>No such endpoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Request body is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The service failed while handling the request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The service is busy; try again in %1 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Request could not be read</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTimeText</name>
    <message>
        <location filename="../src/util/TTimeText.cpp" line="+50"/>
        <source>closed</source>
        <translation>geschlossen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>due in %1 d %2 h</source>
        <translation>fällig in %1 T %2 Std.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>due in %1 h %2 min</source>
        <translation>fällig in %1 Std. %2 Min.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>due in %1 min</source>
        <translation>fällig in %1 Min.</translation>
    </message>
</context>
<context>
    <name>TTransferProgress</name>
    <message>
        <location filename="../src/ui/TTransferProgress.cpp" line="+66"/>
        <source>about %1 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>about %1 min left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 of %2 files, %3 received</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1, %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TUiServices</name>
    <message>
        <location filename="../src/ui/TUiServices.cpp" line="+51"/>
        <source>Tavix Corlan</source>
        <translation type="unfinished">Tavix Corlan</translation>
    </message>
</context>
<context>
    <name>TUploadLimits</name>
    <message>
        <location filename="../src/ui/TUploadLimits.cpp" line="+35"/>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PDF or Word</source>
        <translation>PDF oder Word</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Images (JPEG, PNG)</source>
        <translation>Bilder (JPEG, PNG)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PDF, Word or images</source>
        <translation>PDF, Word oder Bilder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Any document or image</source>
        <translation>Beliebiges Dokument oder Bild</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>1 upload allowed</source>
        <translation>1 Abgabe erlaubt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 uploads allowed</source>
        <translation>%1 Abgaben erlaubt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1, up to %2, %3</source>
        <translation>%1, bis %2, %3</translation>
    </message>
</context>
<context>
    <name>TavixCrypt</name>
    <message>
        <location filename="../tools/tavix-crypt/main.cpp" line="+42"/>
        <source>File not found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+26"/>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-16"/>
        <source>%1 is not an encrypted container (it does not start with &quot;QzC1&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+15"/>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Cannot create %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Encrypting %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+69"/>
        <source>Decrypting %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-17"/>
        <source>%1 names a %2 record that does not read back: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 holds an element &quot;%2&quot; that is no record of this program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1: wrong start code or damaged file (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1: wrong start code or damaged file (not a Tavix document)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Encrypts, decrypts and shows the encrypted records of the desktop client.

Commands:
  encrypt &lt;in&gt; &lt;out&gt;   write &lt;in&gt; as an encrypted container to &lt;out&gt;
  decrypt &lt;in&gt; &lt;out&gt;   write the plain contents of the container &lt;in&gt; to &lt;out&gt;
  show &lt;file&gt;          print the XML inside the container &lt;file&gt;, indented

Without a start code option the configuration start code is used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Encrypt or decrypt under start code &lt;code&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Use the network start code (service bodies).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>encrypt, decrypt or show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>input and output files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;in&gt; [&lt;out&gt;]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Try &apos;tavix-crypt --help&apos;.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>No command given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>show takes one file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 takes an input and an output file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Give either --start-code or --network, not both.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The start code &quot;%1&quot; does not resolve to a key; nothing was done.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgAbout</name>
    <message>
        <location filename="../src/app/TdlgAbout.cpp" line="+15"/>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tavix Corlan</source>
        <translation type="unfinished">Tavix Corlan</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&lt;b&gt;Version:&lt;/b&gt; %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>&lt;b&gt;Host:&lt;/b&gt; %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Close</source>
        <translation type="unfinished">Schließen</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Copyright © 2020-2025 Tavix. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgAccommodationPINPrompt</name>
    <message>
        <location filename="../src/ui/TdlgAccommodationPINPrompt.cpp" line="+4"/>
        <source>Accommodation PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Enter the Accommodation PIN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgClassListImport</name>
    <message>
        <location filename="../src/ui/TdlgClassListImport.cpp" line="+21"/>
        <source>Import Student IDs</source>
        <translation type="unfinished">Studierenden-IDs importieren</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Sheet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The first row holds column titles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Student ID column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Password column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Extra time column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>First rows of the class list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Rows left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sheet:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Student ID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Extra time (minutes):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 is larger than %2 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Pasted text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>semicolon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>comma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>one column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 (%2, %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+2"/>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>(generate a 4-digit PIN for each)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+56"/>
        <source>1 student to import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 students to import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 row left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 rows left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 duplicate ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 duplicates ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 row without an ID skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 rows without an ID skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Duplicates:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgCouponCode_PaymentInformation</name>
    <message>
        <location filename="../src/ui/TdlgCouponCode_PaymentInformation.cpp" line="+39"/>
        <source>Payment Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Coupon Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Institution name*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Institution type*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Country*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>State / Province*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ZIP / Postcode*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Redeem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+221"/>
        <source>Unable to process transaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Something went wrong:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Unable to verify coupon</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgEventAddEdit</name>
    <message>
        <location filename="../src/ui/TdlgEventAddEdit.cpp" line="+133"/>
        <source>Duration limited events</source>
        <translation>Veranstaltungen mit begrenzter Dauer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>track time from</source>
        <translation>messen die Zeit ab dem Moment,</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>when each student downloads the question</source>
        <translation>in dem jede Person die Aufgabe herunterlädt,</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>until they submit answer files.</source>
        <translation>bis zur Abgabe der Antwortdateien.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To set up accommodations,</source>
        <translation>Um Nachteilsausgleiche einzurichten,</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>click the</source>
        <translation>klicken Sie auf die Schaltfläche</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Accommodations tab, top right of table.</source>
        <translation>„Nachteilsausgleiche anzeigen“ oben rechts an der Tabelle.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Administrators can hide accommodation details</source>
        <translation>Die Verwaltung kann die Einzelheiten der Nachteilsausgleiche</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>from instructors, if needed.</source>
        <translation>bei Bedarf vor Lehrenden verbergen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>See </source>
        <translation>Siehe </translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Tavix</source>
        <translation>Tavix</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>by Tavix</source>
        <translation>von Tavix</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Event Code</source>
        <translation>Veranstaltungscode</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>[random]</source>
        <translation>[zufällig]</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Event Name</source>
        <translation>Name der Veranstaltung</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Availability and Timing</source>
        <translation>Verfügbarkeit und Zeitplan</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Question OPEN</source>
        <translation>Aufgabe ÖFFNET</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Question CLOSE</source>
        <translation>Aufgabe SCHLIESST</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Duration LIMIT</source>
        <translation>Dauer BEGRENZT</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>About duration limits and accommodations...</source>
        <translation>Über Zeitbegrenzungen und Nachteilsausgleiche …</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Resources</source>
        <translation>Material</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question file PDF</source>
        <translation>Aufgabendatei (PDF)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Let students save question PDF</source>
        <translation>Studierende dürfen das Aufgaben-PDF speichern</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Largest answer file</source>
        <translation>Größte Antwortdatei</translation>
    </message>
    <message>
        <location line="+5"/>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Uploads per student</source>
        <translation>Abgaben pro Person</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Accepted files</source>
        <translation>Zulässige Dateien</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Students</source>
        <translation>Studierende</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>The changes to this event have not been sent to the server and will be lost.
Proceed?</source>
        <translation>Die Änderungen an dieser Veranstaltung wurden nicht an den Server gesendet und gehen verloren.
Fortfahren?</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The event may have been created and paid. Press Create Event again to find out: the same request is sent again, and it is never paid twice.</source>
        <translation>Die Veranstaltung wurde möglicherweise angelegt und bezahlt. Drücken Sie erneut auf „Veranstaltung anlegen“, um es herauszufinden: Dieselbe Anfrage wird noch einmal gesendet und nie doppelt bezahlt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The changes may have been stored. Press Update Event again to find out: the same request is sent again.</source>
        <translation>Die Änderungen wurden möglicherweise gespeichert. Drücken Sie erneut auf „Veranstaltung aktualisieren“, um es herauszufinden: Dieselbe Anfrage wird noch einmal gesendet.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The service has not confirmed this event: it may have been created and paid. If you close now, look for it under View / Edit Event before creating it again.
Close anyway?</source>
        <translation>Der Dienst hat diese Veranstaltung nicht bestätigt: Sie wurde möglicherweise angelegt und bezahlt. Wenn Sie jetzt schließen, suchen Sie sie unter „Veranstaltung ansehen / bearbeiten“, bevor Sie sie erneut anlegen.
Trotzdem schließen?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The service has not confirmed these changes: they may or may not have been stored.
Close anyway?</source>
        <translation>Der Dienst hat diese Änderungen nicht bestätigt: Sie wurden möglicherweise gespeichert, möglicherweise nicht.
Trotzdem schließen?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Students could not open this question file.</source>
        <translation>Studierende könnten diese Aufgabendatei nicht öffnen.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>This event was changed elsewhere since you opened it.</source>
        <translation>Diese Veranstaltung wurde an anderer Stelle geändert, seit Sie sie geöffnet haben.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reload the event as it is stored now? The changes made in this window will be lost.</source>
        <translation>Die Veranstaltung im jetzt gespeicherten Stand neu laden? Die Änderungen in diesem Fenster gehen verloren.</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>Remove %n student(s) who already started: %1?</source>
        <translation>
            <numerusform>%n Person, die bereits begonnen hat, entfernen: %1?</numerusform>
            <numerusform>%n Personen, die bereits begonnen haben, entfernen: %1?</numerusform>
        </translation>
    </message>
    <message>
        <location line="+32"/>
        <location line="+3"/>
        <source>Create Event</source>
        <translation>Veranstaltung anlegen</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>View / Edit Event</source>
        <translation>Veranstaltung ansehen / bearbeiten</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Update Event</source>
        <translation>Veranstaltung aktualisieren</translation>
    </message>
    <message>
        <location line="+182"/>
        <source>Select Question File</source>
        <translation>Aufgabendatei wählen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Questions (*.pdf)</source>
        <translation>Aufgaben (*.pdf)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The question file is larger than %1 MB.</source>
        <translation>Die Aufgabendatei ist größer als %1 MB.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The question file could not be read.</source>
        <translation>Die Aufgabendatei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>OPEN is required</source>
        <translation>ÖFFNET ist erforderlich</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CLOSE is required</source>
        <translation>SCHLIESST ist erforderlich</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CLOSE must be later than OPEN</source>
        <translation>SCHLIESST muss nach ÖFFNET liegen</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Unable to retrieve fee information.</source>
        <translation>Die Gebühreninformation konnte nicht abgerufen werden.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>All students must be identified.</source>
        <translation>Alle Studierenden müssen eine ID haben.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Often instructors add themselves so
they can verify the student experience</source>
        <translation>Oft tragen sich Lehrende selbst ein,
um die Sicht der Studierenden zu prüfen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>All students must have a password.</source>
        <translation>Alle Studierenden müssen ein Passwort haben.</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Unable to create event.</source>
        <translation>Die Veranstaltung konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Unable to update event.</source>
        <translation>Die Veranstaltung konnte nicht aktualisiert werden.</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Unable to reload event.</source>
        <translation>Die Veranstaltung konnte nicht neu geladen werden.</translation>
    </message>
</context>
<context>
    <name>TdlgEventClient</name>
    <message>
        <location filename="../src/ui/TdlgEventClient.cpp" line="+22"/>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Velmar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Unable to retrieve fee information.</source>
        <translation type="unfinished">Die Gebühreninformation konnte nicht abgerufen werden.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Close Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Closing this window leaves the event &quot;%1&quot;.
Proceed?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Question document is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Answer not confirmed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgEventEdit_Student</name>
    <message>
        <location filename="../src/ui/TdlgEventEdit_Student.cpp" line="+56"/>
        <source>Edit Student</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Student ID</source>
        <translation type="unfinished">Studierenden-ID</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Password</source>
        <translation type="unfinished">Passwort</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>(optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Duration LIMIT</source>
        <translation type="unfinished">Dauer BEGRENZT</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Days</source>
        <translation type="unfinished">Tage</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hours</source>
        <translation type="unfinished">Stunden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Minutes</source>
        <translation type="unfinished">Minuten</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Extra time, added to the event&apos;s duration limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Deferred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The students get their own question OPEN and CLOSE times (local time).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Question OPEN</source>
        <translation type="unfinished">Aufgabe ÖFFNET</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Question CLOSE</source>
        <translation type="unfinished">Aufgabe SCHLIESST</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Multiple students</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>(different for each student)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>(the event has no duration limit)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>(total differs per student)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>= %1 minutes in total (event %2 + extra %3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgEventFiles</name>
    <message>
        <location filename="../src/ui/TdlgEventFiles.cpp" line="+53"/>
        <location line="+9"/>
        <source>Download Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Tavix</source>
        <translation type="unfinished">Tavix</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>by Tavix</source>
        <translation type="unfinished">von Tavix</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Time LIMIT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Event Code</source>
        <translation type="unfinished">Veranstaltungscode</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question OPEN</source>
        <translation type="unfinished">Aufgabe ÖFFNET</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Question CLOSE</source>
        <translation type="unfinished">Aufgabe SCHLIESST</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Not started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Submitted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Total expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Show the students&apos; activity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Select:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Right-click any cell for more options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Close</source>
        <translation type="unfinished">Schließen</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Refresh...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check On-Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check Late</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check &quot;Unstarted&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Uncheck All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Accommodations...</source>
        <translation type="unfinished">Nachteilsausgleiche anzeigen …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hide Accommodations</source>
        <translation type="unfinished">Nachteilsausgleiche verbergen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export...</source>
        <translation type="unfinished">Exportieren …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Student Status...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+71"/>
        <source>%1 (minutes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>List fetched %1. Times are local (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>ALL (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ON-TIME (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>LATE (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Download 1 File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Download %1 Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+77"/>
        <source>This event does not support accommodations.</source>
        <translation type="unfinished">Diese Veranstaltung unterstützt keine Nachteilsausgleiche.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Invalid PIN</source>
        <translation type="unfinished">Ungültige PIN</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Uploaded files of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Unable to refresh the list of uploaded files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1
The list shown is the one fetched %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Select location for download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>1 file saved to &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files saved to &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>1 file could not be saved:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files could not be saved:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>... and %1 more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1, %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open the folder?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgEventFiles_Students</name>
    <message>
        <location filename="../src/ui/TdlgEventFiles_Students.cpp" line="+75"/>
        <source>Student Activity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+17"/>
        <source>Export...</source>
        <translation type="unfinished">Exportieren …</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>Close</source>
        <translation type="unfinished">Schließen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Right-click any cell for more options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Student activity of %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgEventOpen</name>
    <message>
        <location filename="../src/ui/TdlgEventOpen.cpp" line="+47"/>
        <location line="+35"/>
        <source>Specify Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Tavix</source>
        <translation type="unfinished">Tavix</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>by Tavix</source>
        <translation type="unfinished">von Tavix</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Event Code</source>
        <translation type="unfinished">Veranstaltungscode</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Password</source>
        <translation type="unfinished">Passwort</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Unable to open event.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgPasswordPrompt</name>
    <message>
        <location filename="../src/ui/TdlgPasswordPrompt.cpp" line="+78"/>
        <source>Enter Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Password</source>
        <translation type="unfinished">Passwort</translation>
    </message>
</context>
<context>
    <name>TdlgPaymentReceipt_Base</name>
    <message>
        <location filename="../src/ui/TdlgPaymentReceipt_Base.cpp" line="+46"/>
        <source>Transaction Receipt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Transaction Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>View receipt in browser...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Close</source>
        <translation type="unfinished">Schließen</translation>
    </message>
    <message>
        <location line="+95"/>
        <source>Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Receipt saved in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>No browser could be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The receipt is at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The receipt is saved at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Unable to copy to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copied.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgPaymentReceipt_EventCreate</name>
    <message>
        <location filename="../src/ui/TdlgPaymentReceipt_EventCreate.cpp" line="+14"/>
        <source>EVENT CREATED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IMPORTANT &gt; Save Event Code and password!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>These are on your receipt, so save that too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>If you forget them, they can&apos;t be recovered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm you have saved the Event Code and password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Event Name</source>
        <translation type="unfinished">Name der Veranstaltung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Event Code</source>
        <translation type="unfinished">Veranstaltungscode</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password</source>
        <translation type="unfinished">Passwort</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Accomm. PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Event Name: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Event Code: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Accommodation PIN: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Receipt URL: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgPaymentReceipt_UploadFile</name>
    <message>
        <location filename="../src/ui/TdlgPaymentReceipt_UploadFile.cpp" line="+15"/>
        <source>UPLOAD SUCCESSFUL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IMPORTANT &gt; Save this info and your receipt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Copy the info using the button below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>It is also on your receipt, so save that too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy info to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm you have saved your submittal info and receipt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>copy %1; your instructor receives every upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Received after the due time (less than 1 minute late)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Received after the due time (1 minute late)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Received after the due time (%1 minutes late)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 (%2 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 (%2 KB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+22"/>
        <source>Received (local)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-20"/>
        <location line="+22"/>
        <source>Late</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-20"/>
        <location line="+22"/>
        <source>SHA-256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Event Name</source>
        <translation type="unfinished">Name der Veranstaltung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Event Code</source>
        <translation type="unfinished">Veranstaltungscode</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exam ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Received</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Event Name: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Event Code: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exam ID: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>File: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Received: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Received (local): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>SHA-256: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upload: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Receipt URL: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgSecretPrompt</name>
    <message>
        <location filename="../src/ui/TdlgPasswordPrompt.cpp" line="-42"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgSelectPaymentMethod</name>
    <message>
        <location filename="../src/ui/TdlgSelectPaymentMethod.cpp" line="+15"/>
        <source>Payment Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Payment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Redeem Coupon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Redeem Coupon Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use Credit Card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Fee: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fee: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TdlgStripe_CardPaymentInformation</name>
    <message>
        <location filename="../src/ui/TdlgStripe_CardPaymentInformation.cpp" line="+63"/>
        <source>Payment Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Cardholder name*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Address 1* (Street address / PO Box)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Address 2 (Apartment / Suite)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>City*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>State / Province*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ZIP / Postcode*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Email* (for receipt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Credit Card Number*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Expiration* (mm/yyyy)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>CVC*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Pay Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+61"/>
        <source>$%1 USD</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Unable to proceed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Payment services unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+101"/>
        <source>Unable to process transaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+11"/>
        <source>Something went wrong:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Unable to verify card</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TframeEventClient</name>
    <message>
        <location filename="../src/ui/TframeEventClient.cpp" line="+90"/>
        <source>This could be your name, student ID, anonymous exam ID, or whatever identifier your instructor is expecting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Disambiguator: Can be any 4-digit number you&apos;ll easily remember. Your instructor may need this info to help identify you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Disambiguator: Your instructor may need this info to help identify you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Event Code</source>
        <translation type="unfinished">Veranstaltungscode</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Name or other ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Last 4 digits of phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Event Name</source>
        <translation type="unfinished">Name der Veranstaltung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Question OPEN</source>
        <translation type="unfinished">Aufgabe ÖFFNET</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Question CLOSE</source>
        <translation type="unfinished">Aufgabe SCHLIESST</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Answer DUE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Answer files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+333"/>
        <source>Answer file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-314"/>
        <location line="+241"/>
        <source>Get Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-235"/>
        <source>Upload Answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+273"/>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-270"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+165"/>
        <source>%1 minutes after getting question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Return when this event is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Now write your answer. Return here to upload.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Question Unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Uploading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>%1 MB</source>
        <translation type="unfinished">%1 MB</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>%1 KB</source>
        <translation type="unfinished">%1 KB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Maximum %1; this file is %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Document (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select File to Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <location line="+156"/>
        <source>Unable to upload file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-156"/>
        <source>The answer file could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Your answer has not been confirmed yet. If you close now, you will not learn whether it arrived.
Close anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+90"/>
        <location line="+14"/>
        <source>Unable to retrieve event.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-9"/>
        <source>The password was not accepted. Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A password is required to access this event.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>%1
%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TframeEventStudents</name>
    <message>
        <location filename="../src/ui/TframeEventStudents.cpp" line="+88"/>
        <location line="+132"/>
        <source>Add...</source>
        <translation>Hinzufügen …</translation>
    </message>
    <message>
        <location line="-130"/>
        <location line="+131"/>
        <source>Edit...</source>
        <translation>Bearbeiten …</translation>
    </message>
    <message>
        <location line="-129"/>
        <location line="+131"/>
        <source>Delete...</source>
        <translation>Löschen …</translation>
    </message>
    <message>
        <location line="-129"/>
        <location line="+107"/>
        <location line="+33"/>
        <source>Show Accommodations...</source>
        <translation>Nachteilsausgleiche anzeigen …</translation>
    </message>
    <message>
        <location line="-138"/>
        <source>Import from File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import student IDs from a CSV, TSV, XLSX or ODS class list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Right-click to import student IDs and for other options.</source>
        <translation>Rechtsklick zum Importieren von Studierenden-IDs und für weitere Optionen.</translation>
    </message>
    <message>
        <location line="+85"/>
        <location line="+40"/>
        <source>Hide Accommodations</source>
        <translation>Nachteilsausgleiche verbergen</translation>
    </message>
    <message>
        <location line="-33"/>
        <location line="+225"/>
        <source>This event does not support accommodations.</source>
        <translation>Diese Veranstaltung unterstützt keine Nachteilsausgleiche.</translation>
    </message>
    <message>
        <location line="-204"/>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set...</source>
        <translation>Festlegen …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generate... (random 4-digit PIN)</source>
        <translation>Erzeugen … (zufällige 4-stellige PIN)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Clear...</source>
        <translation>Entfernen …</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Import Student IDs</source>
        <translation>Studierenden-IDs importieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>From Clipboard</source>
        <translation>Aus der Zwischenablage</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>List of IDs...</source>
        <translation>Liste von IDs …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>List of IDs... (generate PINs)</source>
        <translation>Liste von IDs … (PINs erzeugen)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>From File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>From Event</source>
        <translation>Aus Veranstaltung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clone from Event...</source>
        <translation>Aus Veranstaltung übernehmen …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Export...</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>Unable to edit the deferral of %1 students who have already started.</source>
        <translation>Die Verschiebung kann für %1 Studierende, die bereits begonnen haben, nicht geändert werden.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>You are about to delete %1 students from this event.
This cannot be undone.

Proceed?</source>
        <translation>Sie sind dabei, %1 Studierende aus dieser Veranstaltung zu löschen.
Das kann nicht rückgängig gemacht werden.

Fortfahren?</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Unable to delete %1 students who have already started.</source>
        <translation>%1 Studierende, die bereits begonnen haben, können nicht gelöscht werden.</translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+13"/>
        <source>You are about to replace the password on %1 students in this event.
This cannot be undone.

Proceed?</source>
        <translation>Sie sind dabei, das Passwort von %1 Studierenden dieser Veranstaltung zu ersetzen.
Das kann nicht rückgängig gemacht werden.

Fortfahren?</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>You are about to remove the password from %1 students in this event.
This cannot be undone.

Proceed?</source>
        <translation>Sie sind dabei, das Passwort von %1 Studierenden dieser Veranstaltung zu entfernen.
Das kann nicht rückgängig gemacht werden.

Fortfahren?</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Invalid PIN</source>
        <translation>Ungültige PIN</translation>
    </message>
    <message>
        <location line="+88"/>
        <source>Import Student IDs from File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Class lists (*.csv *.tsv *.txt *.xlsx *.ods);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Data contains 1 duplicate entry
(which will be ignored):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Data contains %1 duplicate entries
(which will be ignored):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>1 row of the list was left out:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 rows of the list were left out:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+82"/>
        <source>Data contains 1 duplicate entry
(which will be ignored).

Proceed?</source>
        <translation>Die Daten enthalten 1 doppelten Eintrag
(er wird ignoriert).

Fortfahren?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Data contains %1 duplicate entries
(which will be ignored).

Proceed?</source>
        <translation>Die Daten enthalten %1 doppelte Einträge
(sie werden ignoriert).

Fortfahren?</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>The following IDs already exist and 
have data which will be overwritten:</source>
        <translation>Die folgenden IDs gibt es bereits;
ihre Daten werden überschrieben:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>... (%1 more)</source>
        <translation>… (%1 weitere)</translation>
    </message>
    <message>
        <location line="-69"/>
        <location line="+70"/>
        <source>Proceed?</source>
        <translation>Fortfahren?</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Tavix %1 Students</source>
        <translation>Tavix %1 Studierende</translation>
    </message>
</context>
<context>
    <name>TfrmDocumentViewer</name>
    <message>
        <location filename="../src/ui/TfrmDocumentViewer.cpp" line="+56"/>
        <location line="+87"/>
        <source>Document Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-59"/>
        <source>Click for 100%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Close</source>
        <translation type="unfinished">Schließen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Actual Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Document Viewer - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+145"/>
        <location line="+122"/>
        <source>The document is protected with a password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-189"/>
        <source>Save Document As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Unable to save document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+55"/>
        <source>The file is not a PDF document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The PDF document is damaged or has no pages.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Unable to open document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>This is a Word document. Showing it needs LibreOffice (Debian package libreoffice-writer-nogui).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>You can save it with File &gt; Save As... and open it in a word processor.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <location filename="../src/app/TfrmMain.cpp" line="+60"/>
        <source>Tavix Corlan</source>
        <translation>Tavix Corlan</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Tavix</source>
        <translation>Tavix</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Corlan</source>
        <translation>Corlan</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>by Tavix</source>
        <translation>von Tavix</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>  Create Event</source>
        <translation>  Veranstaltung anlegen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create a new exam or assignment &quot;event&quot;.</source>
        <translation>Eine neue Prüfung oder Aufgabe als „Veranstaltung“ anlegen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  View / Edit Event</source>
        <translation>  Veranstaltung ansehen / bearbeiten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Manage student IDs and accommodations.</source>
        <translation>Studierenden-IDs und Nachteilsausgleiche verwalten.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Run Student Version</source>
        <translation>  Studierendenansicht starten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>See student view of events (real or practice).</source>
        <translation>Veranstaltungen aus Sicht der Studierenden sehen (echt oder zur Übung).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Download Files</source>
        <translation>  Dateien herunterladen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View submittal status. Download answer files.</source>
        <translation>Abgabestand ansehen. Antwortdateien herunterladen.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>v%1</source>
        <translation>v%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Double-click for details</source>
        <translation>Doppelklick für Einzelheiten</translation>
    </message>
    <message>
        <location line="+136"/>
        <source>Please upgrade to the latest version of this software.</source>
        <translation>Bitte aktualisieren Sie auf die neueste Version dieses Programms.</translation>
    </message>
</context>
<context>
    <name>TzovAES128_Base</name>
    <message>
        <location filename="../src/crypto/TzovAES128_Base.cpp" line="+27"/>
        <source>Cipher initialisation failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+56"/>
        <source>No random bytes for the IV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Source (Clear) is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Source (Encrypted) is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Destination (Encrypted) is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Destination (Clear) is required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Read error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Write error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+139"/>
        <source>Encryption failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Truncated container (the cipher text is not a whole number of blocks)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Decryption failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Wrong start code or damaged file (the padding is not zero)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TzovCryptoStreamTool</name>
    <message>
        <location filename="../src/crypto/TzovCryptoStreamTool.cpp" line="+13"/>
        <source>Read error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Write error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>No stream given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Unexpected failure</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TzovPayment_StripeTool</name>
    <message>
        <location filename="../src/net/TzovPayment_StripeTool.cpp" line="+142"/>
        <location line="+31"/>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
