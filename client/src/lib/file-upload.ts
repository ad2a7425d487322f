/* Rules of the upload job list and the drop zones' filter. */

/** The kinds a drop zone takes: media type → file-name extensions. */
export const ACCEPTED_FILE_TYPES: Readonly<Record<string, readonly string[]>> = {
  "application/pdf": [".pdf"],
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document": [".docx"],
  "application/msword": [".doc"],
  "application/epub+zip": [".epub"],
  "application/x-mobipocket-ebook": [".mobi"],
  "text/html": [".html", ".htm"],
  "text/plain": [".txt"],
  "application/vnd.ms-powerpoint": [".ppt"],
  "application/vnd.openxmlformats-officedocument.presentationml.presentation": [".pptx"],
  "application/rtf": [".rtf"],
};

const ACCEPTED_TYPES = new Set(Object.keys(ACCEPTED_FILE_TYPES));
const ACCEPTED_EXTENSIONS = Object.values(ACCEPTED_FILE_TYPES).flat();

/** Accepted when its type or the end of its name is in the table, letter case ignored. */
export function isAcceptedFile(file: { name: string; type: string }): boolean {
  if (ACCEPTED_TYPES.has(file.type.toLowerCase())) return true;
  const name = file.name.toLowerCase();
  return ACCEPTED_EXTENSIONS.some((ext) => name.endsWith(ext));
}

/** The text after the last "." in upper case; the whole name without one; "FILE" after a final ".". */
export function fileExtensionLabel(name: string): string {
  const dot = name.lastIndexOf(".");
  const ext = dot === -1 ? name : name.slice(dot + 1);
  return ext === "" ? "FILE" : ext.toUpperCase();
}

const EXTENSION_COLORS: Readonly<Record<string, string>> = {
  PDF: "#D92D20",
  DOCX: "#3b82f6",
  DOC: "#3b82f6",
  MOBI: "#22c55e",
  EPUB: "#22c55e",
};

export function fileExtensionColor(label: string): string {
  return EXTENSION_COLORS[label] ?? "#D92D20";
}

const SIZE_UNITS = ["B", "KB", "MB", "GB", "TB"] as const;

/** 1024.00 B, 1.50 KB: divides while the value is above 1024. */
export function formatFileSize(bytes: number): string {
  let value = bytes;
  let unit = 0;
  while (value > 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(2)} ${SIZE_UNITS[unit]}`;
}
