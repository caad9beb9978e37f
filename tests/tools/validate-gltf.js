// Prints "<errors> <warnings> <file>" for each glTF file, using the Khronos validator module given first.
const validator = require(process.argv[2]);
const fs = require('fs');
(async () => {
    for (const file of process.argv.slice(3)) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)));
        console.log(`${report.issues.numErrors} ${report.issues.numWarnings} ${file}`);
        for (const m of report.issues.messages)
            if (m.severity === 0) console.log(`  error ${m.code}: ${m.message} ${m.pointer || ''}`);
    }
})().catch((e) => { console.log(`failed ${e}`); process.exit(1); });
