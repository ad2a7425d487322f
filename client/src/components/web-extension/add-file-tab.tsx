export function AddFileTab() {
  return null;
}
