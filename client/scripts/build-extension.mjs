// Builds the browser-extension popup: a Manifest V3 folder that loads
// unpacked, and the same folder as a zip for a store upload.
//
//   node scripts/build-extension.mjs [--out DIR] [--zip FILE] [--backend URL]
//
// The popup talks to the local service unless --backend (or VITE_BACKEND_URL)
// names another; that origin is the only host the extension may reach.
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { crc32, deflateRawSync } from "node:zlib";

const clientDir = fileURLToPath(new URL("..", import.meta.url));
const repoDir = path.resolve(clientDir, "..");
const ICON_SVG = path.join(repoDir, "host/icons/icon.svg");
const ICON_SIZES = [16, 32, 48, 128];

function options(argv) {
  const opts = {
    out: path.join(repoDir, "build/extension"),
    zip: undefined,
    backend: process.env.VITE_BACKEND_URL || "http://127.0.0.1:8787",
  };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined || !["--out", "--zip", "--backend"].includes(flag)) {
      throw new Error(`usage: build-extension.mjs [--out DIR] [--zip FILE] [--backend URL] (at ${flag})`);
    }
    opts[flag.slice(2)] = flag === "--backend" ? value : path.resolve(value);
  }
  opts.zip ??= `${opts.out}.zip`;
  return opts;
}

/** The match pattern of one origin: the popup needs the service and nothing else. */
export function hostPermission(backendUrl) {
  const url = new URL(backendUrl);
  if (url.protocol !== "http:" && url.protocol !== "https:") {
    throw new Error(`the service address must be http or https: ${backendUrl}`);
  }
  return `${url.origin}/*`;
}

export function extensionManifest(base, backendUrl) {
  return {
    ...base,
    icons: Object.fromEntries(ICON_SIZES.map((n) => [String(n), `icons/icon${n}.png`])),
    action: { ...base.action, default_popup: "index.html" },
    host_permissions: [hostPermission(backendUrl)],
  };
}

function walk(dir, rel = "") {
  return readdirSync(path.join(dir, rel))
    .sort()
    .flatMap((name) => {
      const r = rel ? `${rel}/${name}` : name;
      return statSync(path.join(dir, r)).isDirectory() ? walk(dir, r) : [r];
    });
}

/** A plain zip (deflate, no extras) of every file under dir. */
export function zipFolder(dir) {
  const locals = [];
  const central = [];
  let offset = 0;
  // A fixed date keeps the archive the same for the same files (1980-01-01).
  const dosTime = 0;
  const dosDate = (0 << 9) | (1 << 5) | 1;
  // The fields local and central headers share, from "version needed" on.
  const common = (header, at, crc, packed, data, name) => {
    header.writeUInt16LE(20, at);
    header.writeUInt16LE(0x0800, at + 2); // names are UTF-8
    header.writeUInt16LE(8, at + 4); // deflate
    header.writeUInt16LE(dosTime, at + 6);
    header.writeUInt16LE(dosDate, at + 8);
    header.writeUInt32LE(crc, at + 10);
    header.writeUInt32LE(packed.length, at + 14);
    header.writeUInt32LE(data.length, at + 18);
    header.writeUInt16LE(name.length, at + 22);
  };
  for (const rel of walk(dir)) {
    const data = readFileSync(path.join(dir, rel));
    const packed = deflateRawSync(data, { level: 9 });
    const name = Buffer.from(rel, "utf8");
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    common(local, 4, crc, packed, data, name);
    locals.push(local, name, packed);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4); // made by
    common(entry, 6, crc, packed, data, name);
    entry.writeUInt32LE(offset, 42);
    central.push(entry, name);
    offset += local.length + name.length + packed.length;
  }
  const centralSize = central.reduce((n, b) => n + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(central.length / 2, 8);
  end.writeUInt16LE(central.length / 2, 10);
  end.writeUInt32LE(centralSize, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, ...central, end]);
}

function main() {
  const opts = options(process.argv.slice(2));
  const permission = hostPermission(opts.backend);
  console.log(`extension: building the popup for ${opts.backend} into ${opts.out}`);
  execFileSync("npx", ["vite", "build", "--outDir", opts.out, "--emptyOutDir", "--logLevel", "warn"], {
    cwd: clientDir,
    stdio: "inherit",
    env: { ...process.env, VITE_CHROME_EXTENSION: "true", VITE_BACKEND_URL: opts.backend },
  });

  // Source maps and the web site's own files have no use in a popup.
  const siteFiles = ["robots.txt", "sitemap.xml", "social-og-image.png"];
  for (const rel of walk(opts.out)) {
    if (rel.endsWith(".map") || siteFiles.includes(rel)) rmSync(path.join(opts.out, rel));
  }

  const base = JSON.parse(readFileSync(path.join(clientDir, "public/manifest.json"), "utf8"));
  writeFileSync(
    path.join(opts.out, "manifest.json"),
    `${JSON.stringify(extensionManifest(base, opts.backend), null, 2)}\n`,
  );

  mkdirSync(path.join(opts.out, "icons"), { recursive: true });
  for (const n of ICON_SIZES) {
    execFileSync("rsvg-convert", [
      "-w",
      String(n),
      "-h",
      String(n),
      ICON_SVG,
      "-o",
      path.join(opts.out, `icons/icon${n}.png`),
    ]);
  }

  writeFileSync(opts.zip, zipFolder(opts.out));
  console.log(`extension: ${opts.out} (host permission ${permission}) and ${opts.zip}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
